/*
 * Writes the content in one piece through a temporary output file and turns write errors and lack
 * of memory into StoreError.
 */
#include "store/mail_file/new_file.h"

#include <new>

#include "store/model/store_error.h"
#include "store/pst/output_file.h"
#include "store/pst/write_error.h"

namespace velmarq::store {

void writeNewFile(const std::filesystem::path& path, std::string_view content,
                  const OutputWrap& wrap) {
    std::unique_ptr<OutputSink> file;
    // Discards the output before building the error; file is still null when creating it is what
    // failed.
    const auto failed = [&](StoreErrorCode code, const std::string& what, int error) {
        if (file)
            file->discard();
        return StoreError(code, path.string() + ": " + what, error, path);
    };
    try {
        file = std::make_unique<TemporaryOutputFile>(path);
        if (wrap)
            file = wrap(std::move(file));
        // sync() comes before commit(), so the content is flushed before the file takes its final
        // name.
        file->writeAt(0, {reinterpret_cast<const std::uint8_t*>(content.data()), content.size()});
        file->sync();
        file->commit();
    } catch (const PstWriteError& e) {
        throw failed(StoreErrorCode::OutputFile, e.what(), e.errorNumber());
    } catch (const std::bad_alloc&) {
        throw failed(StoreErrorCode::Io, "out of memory", 0);
    }
}

}  // namespace velmarq::store
