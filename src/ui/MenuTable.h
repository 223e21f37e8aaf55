// A window's menus built from one table: each row holds a menu, a command or a separator with
// its caption, hint, shortcut, check state and slot, so that the Chinese caption leads from a
// menu to its code (whatever language the menu is shown in, through the translation's source).
#pragma once

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QKeyCombination>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QString>

#include <cstddef>
#include <functional>

namespace visagist {

// When a command can be used.
enum class MenuUse {
    Always,
    AfterLoad, // disabled until the window has something loaded
    OnDemand,  // disabled until its own rule enables it
    Hidden,
};

// Radio rows are checkable and exclusive within the group handed to BuildMenus.
enum class MenuCheck { None, Off, On, RadioOff, RadioOn };

// One row: a menu (menu set), a command, or a separator (empty caption). A row goes into the
// menu `parent`, or the menu bar when it is null.
template <class Window> struct MenuRow {
    QMenu* Window::*parent;
    QMenu* Window::*menu;
    QAction* Window::*action; // where the command's action is kept, or null
    const char* name;         // the object name, which tests look the item up by
    const char* caption;      // marked with QT_TR_NOOP: the texts are translated when built
    const char* hint;         // the status bar's text while the pointer is on the item
    QKeyCombination shortcut;
    MenuCheck check;
    MenuUse use;
    void (Window::*slot)(); // on trigger, or when a menu is about to open
    int data = 0;           // what the slot reads from the action
};

// A menu shows the hint of the enabled item under the pointer only; this shows a disabled
// item's own hint too, so the user learns what it does and why it may be off.
class DisabledItemHints : public QObject {
public:
    using QObject::QObject; // parent: the window whose status bar shows the hints
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseMove) {
            auto* menu = static_cast<QMenu*>(watched);
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            if (QAction* item = menu->actionAt(at); item && !item->isEnabled()) {
                // The menu's own handling first: over a disabled item it clears the hint.
                static_cast<QObject*>(menu)->event(event);
                // To the window itself: a status tip does not travel out of a popup.
                item->showStatusText(parent());
                return true;
            }
        }
        return false;
    }
};

// Builds the rows in order. Menus and actions belong to the window, so that the hints reach its
// status bar wherever a menu is shown. radios: the group of the radio rows (may be null when
// there are none); menuMade: called with each new menu.
template <class Window, std::size_t N>
void BuildMenus(Window& window, QMenuBar* bar, const MenuRow<Window> (&rows)[N],
                QActionGroup* radios = nullptr, const std::function<void(QMenu*)>& menuMade = {}) {
    auto* hints = new DisabledItemHints(&window);
    // The captions and hints are the window's texts, translated in its class's context.
    const auto translated = [](const char* text) {
        return *text ? QCoreApplication::translate(Window::staticMetaObject.className(), text)
                     : QString();
    };
    for (const MenuRow<Window>& row : rows) {
        QMenu* parent = row.parent ? window.*row.parent : nullptr;
        const QString caption = translated(row.caption);
        QAction* item = nullptr;
        if (row.menu) {
            auto* menu = new QMenu(caption, &window);
            menu->setObjectName(QString::fromUtf8(row.name));
            if (parent)
                parent->addMenu(menu);
            else
                bar->addMenu(menu);
            window.*row.menu = menu;
            menu->installEventFilter(hints);
            if (row.slot) QObject::connect(menu, &QMenu::aboutToShow, &window, row.slot);
            if (menuMade) menuMade(menu);
            item = menu->menuAction();
        } else if (caption.isEmpty()) {
            parent->addSeparator();
            continue;
        } else {
            item = new QAction(caption, &window);
            item->setObjectName(QString::fromUtf8(row.name));
            parent->addAction(item);
            if (row.action) window.*row.action = item;
            if (row.shortcut != QKeyCombination()) item->setShortcut(QKeySequence(row.shortcut));
            if (row.check != MenuCheck::None) {
                item->setCheckable(true);
                item->setChecked(row.check == MenuCheck::On || row.check == MenuCheck::RadioOn);
                if (radios && (row.check == MenuCheck::RadioOff || row.check == MenuCheck::RadioOn))
                    radios->addAction(item);
            }
            if (row.data != 0) item->setData(row.data);
            if (row.slot) QObject::connect(item, &QAction::triggered, &window, row.slot);
        }
        item->setStatusTip(translated(row.hint));
        item->setEnabled(row.use != MenuUse::AfterLoad && row.use != MenuUse::OnDemand);
        if (row.use == MenuUse::Hidden) item->setVisible(false);
    }
}

} // namespace visagist
