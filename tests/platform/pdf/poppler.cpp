/*
 * Runs command-line PDF tools through a shell and hands back what they wrote and how they exited.
 * Output travels through files on disk: the shell redirects into them, and they are read back
 * whole once the command ends. One path starts a shell for one PDF, another loops over many in a
 * single shell, and a third draws a page to an image and parses it.
 */
#include "tests/platform/pdf/poppler.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace velmarq::test {
namespace {

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

}  // namespace

ToolRun runPoppler(const std::string& tool, const std::string& options,
                   const std::filesystem::path& pdf) {
    // The captures lie beside the PDF, a.pdf giving a.out and a.err, so a later run on the same
    // PDF overwrites them.
    const auto out = std::filesystem::path(pdf).replace_extension(".out");
    const auto err = std::filesystem::path(pdf).replace_extension(".err");
    const std::string toStdout = tool == "pdftotext" ? " -" : "";
    const std::string command = tool + " " + options + " " + quoted(pdf) + toStdout + " >" +
                                quoted(out) + " 2>" + quoted(err);
    const int status = std::system(command.c_str());
    ToolRun run;
    // std::system returns a wait status, so the exit code has to be unpacked from it.
    run.status = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = readAll(out);
    run.err = readAll(err);
    return run;
}

std::string withoutBidiControls(std::string text) {
    // U+202A-202E are E2 80 AA-AE, U+2066-2069 are E2 81 A6-A9.
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Plain char may be signed, and then 0xE2 would never compare equal.
        const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
        if (i + 2 < text.size() && byte(i) == 0xE2 &&
            ((byte(i + 1) == 0x80 && byte(i + 2) >= 0xAA && byte(i + 2) <= 0xAE) ||
             (byte(i + 1) == 0x81 && byte(i + 2) >= 0xA6 && byte(i + 2) <= 0xA9))) {
            out += ' ';
            // With the loop's own step this passes all three bytes, which leave one blank.
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::vector<ToolRun> runPopplerOnEach(const std::string& tool, const std::string& options,
                                      const std::vector<std::filesystem::path>& pdfs,
                                      const std::filesystem::path& work) {
    std::filesystem::create_directories(work);
    const auto list = work / "files";
    {
        // The inner scope closes the list, flushing it before the shell reads it.
        std::ofstream out(list, std::ios::binary);
        for (const std::filesystem::path& pdf : pdfs)
            out << pdf.string() << '\0';
    }
    const std::string toStdout = tool == "pdftotext" ? " -" : "";
    // Each file's output, errors and exit status go to files named by its place in the list.
    const std::string script = "i=0; while IFS= read -r -d \"\" f; do " + tool + " " + options +
                               " \"$f\"" + toStdout + " >\"$0/$i.out\" 2>\"$0/$i.err\"; " +
                               "echo $? >\"$0/$i.status\"; i=$((i+1)); done <\"$1\"";
    // After -c, bash takes the next two arguments as $0, the work folder, and $1, the list.
    const std::string command = "/bin/bash -c " + quoted(std::filesystem::path(script)) + " " +
                                quoted(work) + " " + quoted(list);
    std::vector<ToolRun> runs(pdfs.size());
    // The loop ends on an assignment, so a tool that fails on one PDF does not discard the other
    // results.
    if (std::system(command.c_str()) != 0)
        return runs;
    for (std::size_t i = 0; i < pdfs.size(); ++i) {
        const std::string name = std::to_string(i);
        // An empty or missing status file leaves the default -1.
        std::istringstream(readAll(work / (name + ".status"))) >> runs[i].status;
        runs[i].out = readAll(work / (name + ".out"));
        runs[i].err = readAll(work / (name + ".err"));
    }
    return runs;
}

std::string pdfText(const std::filesystem::path& pdf, const std::string& options) {
    return withoutBidiControls(runPoppler("pdftotext", "-enc UTF-8 " + options, pdf).out);
}

std::vector<std::uint8_t> firstPagePixels(const std::filesystem::path& pdf) {
    const auto root = std::filesystem::path(pdf).replace_extension("");
    const std::string command =
        "pdftoppm -r 72 -f 1 -l 1 -singlefile " + quoted(pdf) + " " + quoted(root) + " 2>/dev/null";
    if (std::system(command.c_str()) != 0)
        return {};
    // A binary PPM: "P6", width, height, maximum 255, one blank, then the pixels.
    std::ifstream in(root.string() + ".ppm", std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    in >> magic >> width >> height >> maximum;
    // Takes exactly one byte, since pixel values may look like blanks too.
    in.get();
    if (magic != "P6" || width != 612 || height != 792 || maximum != 255)
        return {};
    std::vector<std::uint8_t> pixels(612 * 792 * 3);
    in.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
    // A file with fewer than 612 * 792 * 3 = 1,454,112 pixel bytes fails the read and gives an
    // empty result.
    return in ? pixels : std::vector<std::uint8_t>{};
}

}  // namespace velmarq::test
