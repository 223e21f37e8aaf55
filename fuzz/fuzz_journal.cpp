// Journal parser: any bytes give a whole journal or nothing; every range of a journal it accepts
// lies inside the recorded lengths of the files, so a rollback never writes beyond them.
#include "game/Journal.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace visagist;
    const std::optional<JournalContents> journal = ParseJournal(data, size);
    if (!journal) return 0;
    for (const JournalRecord& record : journal->Records) {
        const std::int64_t limit = record.Target == ChangeTarget::Container
                                       ? journal->ContainerLength
                                       : journal->TableLength;
        if (record.Position < 0 || record.Position > limit ||
            std::int64_t(record.Old.size()) > limit - record.Position)
            std::abort();
    }
    return 0;
}
