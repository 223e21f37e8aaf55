// The portrait maker's window: it exists for the whole run beside the main window and is shown
// on demand. Its frames and commands come with the maker itself.
#pragma once

#include <QWidget>

namespace visagist {

class LoadedGame;

class MakerWindow : public QWidget {
    Q_OBJECT
public:
    explicit MakerWindow(LoadedGame& game);

private:
    [[maybe_unused]] LoadedGame& game_; // the entry's working images it hands its pictures to
};

} // namespace visagist
