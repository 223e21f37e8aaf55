// The maker window TMakeFrm: it exists for the whole run beside the main window and is shown on
// demand. Its frames and commands come with the maker itself.
#pragma once

#include <QWidget>

namespace visagist {

class TMainFrm;

class TMakeFrm : public QWidget {
    Q_OBJECT
public:
    explicit TMakeFrm(TMainFrm& mainFrm);

private:
    [[maybe_unused]] TMainFrm& mainFrm_; // the window its pictures are handed to
};

} // namespace visagist
