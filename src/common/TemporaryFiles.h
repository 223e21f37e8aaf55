// The temporary files of atomic writes ("name.XXXXXX" beside the file "name"): each is locked by
// its writer for as long as it exists, so that a later run can tell one a killed writer left
// behind from one still being written; and those of this process are removed when a catchable
// signal ends it.
#pragma once

#include <functional>
#include <string>

namespace visagist {

// The file whose temporary name this is ("face.png" for "face.png.a1B2c3"); "" for a name of
// another form.
std::string TemporaryTarget(const std::string& fileName);

// Whether the temporary file at path is abandoned: a regular file that no writer holds.
bool IsAbandonedTemporary(const std::string& path);

// Removes the abandoned temporary files in folder whose target ofTarget accepts (every one when
// it is empty); the number removed.
int ClearAbandonedTemporaries(const std::string& folder,
                              const std::function<bool(const std::string& target)>& ofTarget = {});

// A writer's hold on its temporary file: Take locks the file (descriptor fd, newly created at
// path) and remembers it for the signal handlers; Forget gives both up.
class TemporaryHold {
public:
    TemporaryHold() = default;
    ~TemporaryHold() { Forget(); }
    TemporaryHold(const TemporaryHold&) = delete;
    TemporaryHold& operator=(const TemporaryHold&) = delete;
    void Take(int fd, const std::string& path);
    void Forget();

private:
    int lock_ = -1; // a second descriptor of the file, holding its lock while it exists
    int slot_ = -1; // where the signal handlers find its path
};

// Handlers for SIGINT, SIGTERM and SIGHUP (those not ignored) that remove this process's
// temporary files, then end it as the signal would have.
void RemoveTemporariesOnSignals();

} // namespace visagist
