// The input box: one line of text under a prompt, with OK and Cancel, laid out in dialog units
// of its font's average character size.
#pragma once

#include <QDialog>
#include <QSize>
#include <QString>

class QFontMetrics;
class QLabel;
class QLineEdit;
class QPushButton;

namespace visagist {

constexpr int QueryTextMaxLength = 255;

// Width: the advance of the 52 letters A to Z and a to z divided by 52, rounded down;
// height: the height of that text.
QSize AverageCharSize(const QFontMetrics& metrics);
// a × X / b rounded to the nearest integer (halves away from zero).
int DialogUnits(int a, int unit, int b);

class QueryTextDialog : public QDialog {
    Q_OBJECT
public:
    QueryTextDialog(QWidget* owner, const QString& caption, const QString& prompt,
                    const QString& value);
    QString Text() const;
    QLineEdit* Edit() const { return edit_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

private:
    QLabel* prompt_;
    QLineEdit* edit_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

// True when the user confirmed: value then holds the text (possibly empty). False leaves the
// value unchanged.
bool QueryText(QWidget* owner, const QString& caption, const QString& prompt, QString& value);

} // namespace visagist
