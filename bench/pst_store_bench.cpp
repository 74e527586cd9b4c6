// Writes a store of realistic mail through the object model (folders, mails with plain and HTML
// bodies, recipients, named properties, attachments read from files) and prints the speed and
// the memory held as the store grows. Usage: velmarq_bench_pst_store [target MB] [folder]
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_support.h"
#include "store/model/prop_tags.h"
#include "store/pst/pst_session.h"

namespace {

using namespace velmarq::store;
namespace fs = std::filesystem;

std::vector<std::uint8_t> noise(std::size_t size, std::uint32_t seed) {
    std::vector<std::uint8_t> out(size);
    std::uint32_t x = seed | 1;
    for (auto& b : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<std::uint8_t>(x);
    }
    return out;
}

std::string paragraph(int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += "Dear team, the quarterly figures for region " + std::to_string(i) +
               " are attached; please review them before Friday. Привет, 你好.\r\n";
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const std::uint64_t targetMb = argc > 1 ? std::stoull(argv[1]) : 1024;
    const fs::path dir = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path();
    const fs::path out = dir / ("velmarq-bench-" + std::to_string(getpid()) + ".pst");
    const fs::path files = dir / ("velmarq-bench-" + std::to_string(getpid()) + "-files");
    fs::create_directories(files);
    // Attachment files of the sizes mail carries, written once and attached again and again.
    const std::size_t sizes[] = {12 * 1024, 80 * 1024, 350 * 1024, 2 * 1024 * 1024};
    std::vector<fs::path> attachments;
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        attachments.push_back(files / ("file" + std::to_string(i) + ".bin"));
        const auto bytes = noise(sizes[i], static_cast<std::uint32_t>(i + 7));
        std::ofstream(attachments.back(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }

    const auto start = velmarq::bench::Clock::now();
    auto session = makePstMailSession();
    IMailStore& store = session->createPstStore(out, PstFormat::Unicode, "Benchmark");
    std::vector<IMailFolder*> folders;
    for (int f = 0; f < 20; ++f)
        folders.push_back(&store.topFolder().addFolder("Folder " + std::to_string(f), "IPF.Note"));
    const std::string body = paragraph(40);
    const std::string html = "<html><body><p>" + paragraph(60) + "</p></body></html>";
    std::uint64_t items = 0, attachmentBytes = 0;
    std::uint64_t nextReport = 256;
    std::printf("%10s %10s %10s %10s\n", "items", "MB", "MB/s", "RSS MB");
    while (attachmentBytes / (1 << 20) < targetMb) {
        auto item = folders[items % folders.size()]->addItem("IPM.Note");
        item->set(ItemProperty::Subject, "Quarterly report " + std::to_string(items));
        item->set(ItemProperty::Body, body);
        if (items % 3 == 0)
            item->set(ItemProperty::HTMLBody, html);
        item->set(ItemProperty::SenderName, std::string("Ana Petrova"));
        item->setField(0x00390040, FileTime::fromUnixSeconds(1'600'000'000 + items * 60));
        item->setField(
            item->namedPropertyTag(NamedPropKey::lid(PSETID_Common, 0x8514)) | PT_BOOLEAN, true);
        item->recipients().add({"Bob Smith", "bob@example.com", "SMTP", RecipientType::To});
        item->recipients().add({"Chloé Martin", "chloe@example.fr", "SMTP", RecipientType::Cc});
        for (std::uint64_t a = 0; a < 1 + items % 2; ++a) {
            const std::size_t which = (items + a) % std::size(sizes);
            item->attachments().addFile(attachments[which], "report.bin").save();
            attachmentBytes += sizes[which];
        }
        item->save();
        if (++items == nextReport) {
            nextReport *= 2;
            const double mb = static_cast<double>(attachmentBytes) / (1 << 20);
            std::printf("%10llu %10.0f %10.1f %10ld\n", static_cast<unsigned long long>(items), mb,
                        mb / velmarq::bench::seconds(start), velmarq::bench::currentRssMb());
        }
    }
    session->finalize();
    const double elapsed = velmarq::bench::seconds(start);
    const double fileMb = static_cast<double>(fs::file_size(out)) / (1 << 20);
    std::printf("wrote %llu items, %.0f MB file in %.1f s: %.1f MB/s; peak RSS %ld MB\n",
                static_cast<unsigned long long>(items), fileMb, elapsed, fileMb / elapsed,
                velmarq::bench::peakRssMb());
    fs::remove(out);
    fs::remove_all(files);
    return 0;
}
