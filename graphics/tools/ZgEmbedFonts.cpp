// varko_embed_fonts: the build's host tool that compiles the TrueType faces
// of the OpenGL text into the program. It writes one C++ source holding each
// given file as a table of lines in the uuencode format, the way the classic
// uuencode tool writes a file:
//
//     begin 644 LiberationMono-Regular.ttf    octal permission, base name
//     M<60 characters: 45 bytes>             count character 32 + n, then
//     ...                                    4 characters per 3 bytes, each
//     &<8 characters: 6 bytes>               32 + 6 bits ("`" for 0)
//     `                                      a line of zero bytes
//     end
//
// followed by a null pointer, and the array ZgEmbeddedFontTables of the
// tables in the order of the arguments. The output goes to a temporary file
// beside the target, renamed over it once complete.
//
//   varko_embed_fonts <output.cpp> <font file>...
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The character of a 6-bit value: "`" stands for 0, so that no line ends in
// blanks.
char sixBits(unsigned value) { return value == 0 ? '`' : static_cast<char>(32 + value); }

// One uuencoded line of at most 45 bytes.
std::string encodeLine(const unsigned char* bytes, size_t n) {
    std::string line(1, sixBits(static_cast<unsigned>(n)));
    for (size_t i = 0; i < n; i += 3) {
        unsigned b0 = bytes[i];
        unsigned b1 = i + 1 < n ? bytes[i + 1] : 0;
        unsigned b2 = i + 2 < n ? bytes[i + 2] : 0;
        line += sixBits(b0 >> 2);
        line += sixBits(((b0 << 4) | (b1 >> 4)) & 63);
        line += sixBits(((b1 << 2) | (b2 >> 6)) & 63);
        line += sixBits(b2 & 63);
    }
    return line;
}

// A C++ string literal of a line. The uuencode characters run from blank to
// "`": the quote and the backslash are escaped, and so is "?", which could
// otherwise start a trigraph under older language modes.
std::string literal(const std::string& line) {
    std::string out = "\"";
    for (char c : line) {
        if (c == '"' || c == '\\' || c == '?')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string baseName(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool fail(const std::string& what, const std::string& path) {
    std::fprintf(stderr, "varko_embed_fonts: %s %s: %s\n", what.c_str(), path.c_str(),
                 std::strerror(errno));
    return false;
}

bool writeTable(std::ostream& out, const std::string& path, int index) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return fail("cannot find", path);
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return fail("cannot open", path);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    if (in.bad())
        return fail("cannot read", path);

    char header[64];
    std::snprintf(header, sizeof header, "begin %o ", static_cast<unsigned>(st.st_mode & 0777));
    out << "// " << path << ", " << bytes.size() << " bytes\n";
    out << "const char* const face" << index << "[] = {\n";
    out << literal(header + baseName(path)) << ",\n";
    for (size_t at = 0; at < bytes.size(); at += 45) {
        size_t n = bytes.size() - at < 45 ? bytes.size() - at : 45;
        out << literal(encodeLine(bytes.data() + at, n)) << ",\n";
    }
    out << "\"`\",\n\"end\",\nnullptr};\n\n";
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: varko_embed_fonts <output.cpp> <font file>...\n");
        return 2;
    }
    const std::string target = argv[1];
    std::ostringstream out;
    out << "// Generated at build time by varko_embed_fonts from the font files named\n"
           "// below; not kept with the sources.\n"
           "#include \"graphics/ZtFontData.h\"\n\n"
           "namespace {\n\n";
    for (int i = 2; i < argc; ++i)
        if (!writeTable(out, argv[i], i - 2))
            return 1;
    out << "}  // namespace\n\n"
           "const char* const* const ZgEmbeddedFontTables[] = {";
    for (int i = 2; i < argc; ++i)
        out << (i > 2 ? ", " : "") << "face" << i - 2;
    out << "};\nconst int ZgEmbeddedFontTableCount = " << argc - 2 << ";\n";

    const std::string temporary = target + ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file) {
            fail("cannot create", temporary);
            return 1;
        }
        file << out.str();
        file.close();
        if (!file) {
            fail("cannot write", temporary);
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        fail("cannot rename to", target);
        return 1;
    }
    return 0;
}
