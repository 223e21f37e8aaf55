/*
 * Carries out the program's dialog requests with Qt's dialogs and a few of its own. Each call
 * blocks until the user has answered, then turns the answer into a plain value: an empty string or
 * an empty optional stands for a cancelled file, colour or font choice. File filters arrive as
 * text divided by bars and are rewritten for Qt by ToQtNameFilters, while callers go on counting
 * them from 1.
 */
#include "ui/QtDialogService.h"

#include "ui/FolderPicker.h"
#include "ui/QueryTextDialog.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QStringList>
#include <QUrl>
#include <QVBoxLayout>

namespace visagist {

namespace {

QMessageBox::Icon ToQtIcon(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Warning:
        return QMessageBox::Warning;
    case MsgIcon::Error:
        return QMessageBox::Critical;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// The name font, its size in points and its colour, as the overlay uses them.
class TNameFontDialog : public QDialog {
public:
    TNameFontDialog(QWidget* owner, const FontChoice& initial)
        : QDialog(owner), color_(initial.Color) {
        setWindowTitle(QCoreApplication::translate("visagist::QtDialogService", "字体"));
        auto* form = new QFormLayout;
        family_ = new QFontComboBox(this);
        family_->setCurrentFont(QFont(initial.Family));
        // setCurrentFont may settle on another family when the wanted one is not installed. The
        // text keeps the given name, and Choice reads the text.
        family_->setEditText(initial.Family);
        size_ = new QSpinBox(this);
        // The range comes before the value, which is clamped to it: a stored size of 250 opens as
        // 200, and 0 as 1.
        size_->setRange(1, 200);
        size_->setValue(initial.PointSize);
        colorButton_ = new QPushButton(this);
        form->addRow(QCoreApplication::translate("visagist::QtDialogService", "字体(&F):"),
                     family_);
        form->addRow(QCoreApplication::translate("visagist::QtDialogService", "大小(&S):"), size_);
        form->addRow(QCoreApplication::translate("visagist::QtDialogService", "颜色(&C):"),
                     colorButton_);
        sample_ = new QLabel(
            QCoreApplication::translate("visagist::QtDialogService", "微软中文软件 AaBbYyZz"),
            this);
        sample_->setMinimumHeight(60);
        sample_->setAlignment(Qt::AlignCenter);
        auto* buttons = new QDialogButtonBox(this);
        buttons
            ->addButton(QCoreApplication::translate("visagist::QtDialogService", "确定"),
                        QDialogButtonBox::AcceptRole)
            ->setDefault(true);
        buttons->addButton(QCoreApplication::translate("visagist::QtDialogService", "取消"),
                           QDialogButtonBox::RejectRole);
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(form);
        layout->addWidget(sample_);
        layout->addWidget(buttons);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        connect(colorButton_, &QPushButton::clicked, this, [this] {
            const QColor chosen = QColorDialog::getColor(color_, this);
            // A cancelled colour dialog returns an invalid colour, and the old one stays.
            if (chosen.isValid()) color_ = chosen;
            UpdateSample();
        });
        // Connected after the sample label and the colour button exist, because UpdateSample
        // writes to both. Filling in the initial values above therefore triggers nothing, and the
        // call below draws the first sample.
        connect(family_, &QFontComboBox::currentFontChanged, this, [this] { UpdateSample(); });
        connect(size_, &QSpinBox::valueChanged, this, [this] { UpdateSample(); });
        UpdateSample();
    }
    FontChoice Choice() const { return {family_->currentText(), size_->value(), color_}; }

private:
    void UpdateSample() {
        QFont font(family_->currentText());
        font.setPointSize(size_->value());
        // Bold applies to the sample alone; Choice hands back family, size and colour.
        font.setBold(true);
        sample_->setFont(font);
        // The sample stands on a ground that sets the colour off, dark for light colours and
        // light for dark ones, as the names stand out on the portraits.
        const QColor ground =
            color_.lightness() >= 128 ? QColor(0x30, 0x30, 0x30) : QColor(0xF0, 0xF0, 0xF0);
        sample_->setStyleSheet(QStringLiteral("color: %1; background-color: %2; padding: 4px 8px")
                                   .arg(color_.name(), ground.name()));
        colorButton_->setText(color_.name().toUpper());
    }

    QColor color_;
    QFontComboBox* family_;
    QSpinBox* size_;
    QPushButton* colorButton_;
    QLabel* sample_;
};

} // namespace

// Turns pairs of description and patterns into Qt's form. "BMP (*.bmp)|*.bmp|All|*.*" becomes "BMP
// (*.BMP *.bmp);;All (*.*)". The order of the pairs is kept, which the filter index in SaveFile
// depends on.
QString ToQtNameFilters(const QString& filter) {
    const QStringList parts = filter.split('|');
    QStringList entries;
    // Steps by pairs; a last part without a partner is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        // Patterns in the description are cut off, since the entry built below adds its own list
        // in parentheses.
        if (const int paren = description.indexOf('('); paren >= 0)
            description = description.left(paren).trimmed();
        QStringList patterns;
        for (const QString& pattern : parts[i + 1].split(';', Qt::SkipEmptyParts)) {
            patterns << pattern.toUpper();
            // Both cases are listed for dialogs that match names by case. A pattern without
            // letters, such as *.*, is the same in both and is listed once.
            if (pattern.toLower() != pattern.toUpper()) patterns << pattern.toLower();
        }
        entries << QStringLiteral("%1 (%2)").arg(description, patterns.join(' '));
    }
    return entries.join(QStringLiteral(";;"));
}

MsgResult QtDialogService::MessageBox(QWidget* owner, const QString& text, const QString& caption,
                                      MsgIcon icon, MsgButtons buttons, MsgResult defaultButton) {
    // Starts without standard buttons, so that those added below carry the program's own captions.
    QMessageBox box(ToQtIcon(icon), caption, text, QMessageBox::NoButton, owner);
    if (buttons == MsgButtons::Ok) {
        box.addButton(QCoreApplication::translate("visagist::QtDialogService", "确定"),
                      QMessageBox::AcceptRole);
        box.exec();
        // With a single button there is nothing to tell apart: closing the box also returns Ok,
        // and defaultButton plays no part.
        return MsgResult::Ok;
    }
    QPushButton* yes = box.addButton(
        QCoreApplication::translate("visagist::QtDialogService", "是(&Y)"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(
        QCoreApplication::translate("visagist::QtDialogService", "否(&N)"), QMessageBox::NoRole);
    box.setDefaultButton(defaultButton == MsgResult::No ? no : yes);
    // Escape and the window's close button count as No, so a question dismissed without an answer
    // is not taken as consent.
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes ? MsgResult::Yes : MsgResult::No;
}

QString QtDialogService::OpenFile(QWidget* owner, const QString& title, const QString& filter,
                                  const QString& initialFolder) {
    // A cancelled dialog gives an empty string, which callers test for.
    return QFileDialog::getOpenFileName(owner, title, initialFolder, ToQtNameFilters(filter));
}

QString QtDialogService::SaveFile(QWidget* owner, const QString& title, const QString& filter,
                                  const QString& initialPath, int& filterIndex) {
    QFileDialog dialog(owner, title, initialPath, ToQtNameFilters(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The file written takes its extension from the chosen filter, so the caller asks about
    // the real target; a question here would be about a name that is not written.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const QStringList filters = dialog.nameFilters();
    // The caller's index starts at 1, the list's at 0: index 2 selects filters[1]. An index
    // outside the list leaves the dialog's own selection.
    if (filterIndex >= 1 && filterIndex <= filters.size())
        dialog.selectNameFilter(filters[filterIndex - 1]);
    // On cancel filterIndex keeps the value the caller passed in.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    // Back to counting from 1; a filter that is not in the list gives -1 + 1 = 0.
    filterIndex = int(filters.indexOf(dialog.selectedNameFilter())) + 1;
    return dialog.selectedFiles().first();
}

QString QtDialogService::BrowseForGameFolder(QWidget* owner, const QString& title,
                                             const QString& initialFolder) {
    // The qualified name is needed: inside the class a bare BrowseForGameFolder would find this
    // method and call it again. The same holds for BrowseForFolder and QueryText below.
    return visagist::BrowseForGameFolder(owner, title, initialFolder);
}

QString QtDialogService::BrowseForFolder(QWidget* owner, const QString& title,
                                         const QString& initialFolder) {
    return visagist::BrowseForFolder(owner, title, initialFolder);
}

bool QtDialogService::QueryText(QWidget* owner, const QString& caption, const QString& prompt,
                                QString& value) {
    return visagist::QueryText(owner, caption, prompt, value);
}

std::optional<QColor> QtDialogService::ChooseColor(QWidget* owner, const QColor& initial) {
    const QColor chosen = QColorDialog::getColor(initial, owner);
    if (!chosen.isValid()) return std::nullopt;
    return chosen;
}

std::optional<FontChoice> QtDialogService::ChooseFont(QWidget* owner, const FontChoice& initial) {
    TNameFontDialog dialog(owner, initial);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    // The choice is copied out while the dialog and its fields still exist.
    return dialog.Choice();
}

bool QtDialogService::OpenDocument(const QString& path) {
    // fromLocalFile escapes characters such as # and %, which would otherwise be read as parts of
    // a URL. The result tells whether the request was accepted, not whether the other program
    // managed to show the document.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace visagist
