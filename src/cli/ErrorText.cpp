#include "cli/ErrorText.h"

namespace visagist::cli {

std::string IoFailureText(const IoResult& result, const std::string& what) {
    return DescribeIoFailure(result, what);
}

std::string SettingsFailureText(const SettingsResult& result) {
    return DescribeSettingsFailure(result);
}

std::string FaceFailureText(maker::FaceFailure failure) {
    switch (failure) {
    case maker::FaceFailure::None:
        return {};
    case maker::FaceFailure::DetectorMissing:
        return std::string("cannot read the face detector's data ") + maker::FaceCascadePath() +
               " (install opencv-data)";
    }
    return {};
}

std::string PictureFailureText(PictureError error, const std::string& detail, std::uint64_t width,
                               std::uint64_t height, std::uint64_t budget) {
    std::string text;
    switch (error) {
    case PictureError::None:
        return {};
    case PictureError::NotFound:
        text = "no such file";
        break;
    case PictureError::Unreadable:
        text = "cannot be read";
        break;
    case PictureError::NotAPicture:
        text = "is not a picture (or its data is damaged)";
        break;
    case PictureError::UnsupportedKind:
        text = "is a kind of picture this program does not read";
        break;
    case PictureError::Truncated:
        text = "is cut short";
        break;
    case PictureError::TooLarge:
        text = "is too large";
        if (width && height) {
            text += " (" + std::to_string(width) + " x " + std::to_string(height) + " pixels";
            if (budget) text += ", more than the budget of " + std::to_string(budget);
            text += "; see --max-pixels)";
        }
        break;
    }
    if (!detail.empty()) text += ": " + detail;
    return text;
}

std::string PictureFailureText(const PictureResult& result, std::uint64_t budget) {
    return PictureFailureText(result.Error, result.Reason, result.Width, result.Height, budget);
}

std::string RebuildFailureText(const RebuildResult& result) {
    if (!result.Reason.empty()) return result.Reason; // names the file and the system's reason
    switch (result.Error) {
    case RebuildError::None:
        return {};
    case RebuildError::CannotOpen:
        return "cannot open the container";
    case RebuildError::NotContainer:
        return "not a portrait container";
    case RebuildError::Damaged:
        return "the container is damaged";
    case RebuildError::NoSpace:
        return "not enough free space for the rebuilt container";
    case RebuildError::TempFile:
        return "cannot create the rebuilt container's temporary file";
    case RebuildError::WriteFailed:
        return "cannot write the rebuilt container";
    case RebuildError::Cancelled:
        return "the rebuild was stopped";
    case RebuildError::ReplaceFailed:
        return "cannot put the rebuilt container in place of the old one";
    case RebuildError::Busy:
        return "another Visagist is changing this game's files";
    case RebuildError::Interrupted:
        return "an interrupted change could not be rolled back";
    }
    return "the rebuild failed";
}

std::string ImportRowFailureText(const ImportRowResult& result, const ImportRow& row,
                                 std::uint64_t budget) {
    switch (result.Error) {
    case ImportRowError::PictureUnreadable:
        return PictureFailureText(result.Picture, result.Detail, result.Width, result.Height,
                                  budget);
    case ImportRowError::OutsideContainer:
        return "the container has no entry " + std::to_string(row.Entry);
    case ImportRowError::NotLocated:
        return "image " + std::to_string(row.Type) + " of entry " + std::to_string(row.Entry) +
               " cannot be located in the container";
    case ImportRowError::BackupFailed:
        return "its backup could not be written; the image was left as it is";
    case ImportRowError::WriteRefused:
        return EntryFailureText(result.Refusal(), row.Entry);
    case ImportRowError::CommitFailed:
        return "its group of writes could not be committed and was rolled back";
    case ImportRowError::FileMissing:
        return "the file is gone";
    case ImportRowError::None:
    case ImportRowError::Unticked:
    case ImportRowError::Stopped:
        break;
    }
    return "not imported";
}

std::string ImportBackupMissedText(const ImportRow& row) {
    return "imported without a backup: image " + std::to_string(row.Type) + " of entry " +
           std::to_string(row.Entry) + " could not be read";
}

} // namespace visagist::cli
