/*
 * Turns the result structs of game-folder changes into the English sentences the commands print.
 * EntryFailureText words failures that concern one entry and hands a failed container change on to
 * ChangeFailureText, which adds the system's reason from the recorded error number and path.
 * RecoveryNote stands apart: it words what was done about an earlier interrupted change, whether
 * or not the new change then succeeds. The functions only build strings and keep no state; success
 * gives an empty string.
 */
#include "cli/ChangeText.h"

#include "common/FileIo.h"

namespace visagist::cli {

std::string ChangeFailureText(const ChangeResult& result) {
    // Pairs the result's error number with its path, for the cases that have a system reason to
    // give; Busy and JournalMismatch word their reason without it.
    const auto io = [&](const std::string& what) {
        return DescribeIoFailure(IoResult::FromErrno(result.ErrorNumber, result.Path), what);
    };
    switch (result.Error) {
    case ChangeError::None:
        return "";
    case ChangeError::Busy:
        return "another Visagist is changing this game's files";
    case ChangeError::LockFailed:
        return io("cannot create the lock file");
    case ChangeError::RecoveryFailed:
        return io("cannot roll back the interrupted change recorded in");
    case ChangeError::JournalMismatch:
        return result.Path +
               ": the journal does not fit the container (it was changed after the interruption); "
               "nothing was rolled back or changed. Check the container, then remove the journal";
    case ChangeError::CannotOpen:
        return io("cannot open");
    case ChangeError::JournalFailed:
        return io("cannot write the journal") + "; nothing changed";
    case ChangeError::WriteFailed:
        return io("cannot write") + "; the change was undone";
    case ChangeError::SyncFailed:
        return io("cannot flush") + "; the change was undone";
    }
    // Reached only by a value that matches no case. Without a default label, a compiler that
    // checks enum switches can report an enumerator left out above.
    return "unknown failure";
}

std::string EntryFailureText(const EntryChangeResult& result, int entry) {
    const std::string image =
        "image set " + std::to_string(result.Slot) + ", entry " + std::to_string(entry);
    switch (result.Error) {
    case EntryError::None:
        return "";
    case EntryError::NotFound:
        return image + ": no such image in the container; nothing changed";
    case EntryError::Damaged:
        return image + ": the image lies outside the container; nothing changed";
    case EntryError::NotOwnBytes:
        return image + ": the image shares its bytes with a table or another image, so nothing "
                       "was written (see visagist-cli check)";
    case EntryError::PositionTooLarge:
        return "the container is too large for another image (4 GiB); nothing changed";
    case EntryError::NoEnableTable:
        return "Data/KAODATA.S12: no enable table in the game folder";
    case EntryError::EnableTableShort:
        return "Data/KAODATA.S12: no flag for entry " + std::to_string(entry);
    case EntryError::Change:
        return ChangeFailureText(result.Change);
    case EntryError::BackupFailed:
        return image + ": cannot save its backup in " + result.Path + "; nothing changed";
    }
    return "unknown failure";
}

std::string RecoveryNote(const RecoveryResult& recovery) {
    switch (recovery.Outcome) {
    case RecoveryOutcome::RolledBack:
        return "rolled back an interrupted change (" + std::to_string(recovery.Ranges) +
               " ranges) before this one";
    case RecoveryOutcome::TornRemoved:
        return "removed the journal of a change that was interrupted before it began";
    case RecoveryOutcome::StaleRemoved:
        return "removed the journal of an earlier container file";
    // These outcomes give no note: there was nothing to recover, or the recovery did not succeed,
    // and ChangeFailureText has its own texts for a mismatch and a failed rollback.
    case RecoveryOutcome::NoJournal:
    case RecoveryOutcome::Mismatch:
    case RecoveryOutcome::Failed:
        return "";
    }
    return "";
}

} // namespace visagist::cli
