/*
 * Copies, compares, reads and writes a material's texture record, and checks an image path before
 * it is opened. Reading consumes the text that follows the code 100, while writing puts that code
 * out itself, so the material's reader has to take the code before it calls the reader here.
 * Failures while reading or writing go to the global error state, those of the path check to the
 * state passed in.
 */
#include "model/ZaTexture.h"

#include "base/ZtErrorState.h"
#include "base/ZtFiles.h"
#include "base/ZtStream.h"

#include <sys/stat.h>
#include <istream>
#include <ostream>
#include <string>

// The copy constructor runs through here too, so a new field has to be added here and in
// operator==. The magic is left out because it marks the lifetime of this object, not its value.
ZaTexture& ZaTexture::operator=(const ZaTexture& other) {
    kind = other.kind;
    type = other.type;
    unit = other.unit;
    fileName = other.fileName;
    alphaOverrideImage = other.alphaOverrideImage;
    return *this;
}

bool ZaTexture::operator==(const ZaTexture& other) const {
    return kind == other.kind && type == other.type && unit == other.unit &&
           fileName == other.fileName && alphaOverrideImage == other.alphaOverrideImage;
}

bool ZaTexture::readV1(std::istream& is) {
    ZtErrorMark mark;
    int dataType = 0;
    if (!(is >> dataType)) {
        ZtError("Unable to read texture data type.");
        return false;
    }
    if (dataType == 2) {
        kind = ExplicitImage;
        ZtError("Explicit texture images not implemented.");
        return false;
    }
    if (dataType != 1) {
        ZtError("Unknown texture image specification.");
        return false;
    }
    // The name between two delimiters (the first character after white
    // space); a backslash takes the next character literally.
    fileName = nullptr;
    // Extraction skips white space before the delimiter, but get() below does not, so blanks
    // inside the name are kept.
    char delimiter = 0;
    if (!(is >> delimiter)) {
        ZtError("Unable to read character.");
    } else {
        std::string name;
        for (;;) {
            int c = is.get();
            if (c == std::char_traits<char>::eof()) {
                ZtError("Unable to read character.");
                break;
            }
            if (c == '\n')
                break;   // unterminated: the name stays null
            if (c == delimiter) {
                fileName = ZtStr(name.c_str());
                break;
            }
            // The escaped character goes past the delimiter and line end tests above: a\"b between
            // quotes gives a"b.
            if (c == '\\') {
                c = is.get();
                if (c == std::char_traits<char>::eof()) {
                    ZtError("Unable to read character.");
                    break;
                }
            }
            name += static_cast<char>(c);
            // Tested after each character, so a file that lacks the closing delimiter cannot grow
            // the name without bound.
            if (static_cast<int64_t>(name.size()) > ZtMaxTextLine) {
                ZtAddTextTooLong("Name", name.data(), name.size());
                break;
            }
        }
    }
    // The error exits of the loop only break, and the mark turns them into a failure here. An
    // unescaped line end adds no error and is caught by the null test that follows.
    if (mark.errorAdded()) {
        ZtError("Unable to read texture file name.");
        return false;
    }
    if (fileName.isNull()) {
        ZtError("Unterminated texture file name.");
        return false;
    }
    // The values are dropped; only the closing -1 matters, and the stream is left right behind it.
    for (;;) {
        int parameter = 0;
        if (!(is >> parameter)) {
            ZtError("Unable to read texture parameter type.");
            return false;
        }
        if (parameter == -1)
            break;
    }
    return true;
}

bool ZaTexture::writeV1(std::ostream& os) const {
    os << "100" << ' ';
    if (!os) {
        ZtError("Unable to write texture type id.");
        return false;
    }
    if (kind == ImageFile) {
        // The reader ends the name at a '"' or a line end and takes the
        // character after a backslash as it is.
        std::string name;
        // A null name is written as an empty pair of quotes.
        if (!fileName.isNull())
            for (const char* c = fileName.chars(); *c; ++c) {
                if (*c == '"' || *c == '\\' || *c == '\n')
                    name += '\\';
                name += *c;
            }
        os << "1 " << '"' << name << '"' << '\n';
        if (!os) {
            ZtError("Unable to write texture file name.");
            return false;
        }
    } else if (kind == ExplicitImage) {
        os << "2\n[\n  EXPLICIT IMAGE OUTPUT NOT IMPLEMENTED\n]\n";
        if (!os) {
            ZtError("Unable to write explicit texture image data.");
            return false;
        }
    }
    os << "-1\n";
    if (!os) {
        ZtError("Unable to write file.");
        return false;
    }
    return true;
}

bool ZaCheckTexturePath(const ZtStr& path, ZtStr* openPath, ZtErrorState& es) {
    if (path.isNull() || path.length() == 0) {
        es.error("No texture file name given.");
        return false;
    }
    if (!ZtCheckImageFileName(path.chars(), &es))
        return false;
    struct stat st;
    if (::stat(path.chars(), &st) != 0) {
        es.addError(ZtFileErrorText(ZtStr("Texture file \"") + path + "\"", errno));
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        es.addError(ZtStr("Texture file \"") + path + "\" is not a regular file.");
        return false;
    }
    // Set only after every check has passed; a caller that needs just the verdict passes null.
    if (openPath)
        *openPath = path.isAbsolutePath() ? path : ZtStr("./") + path;
    return true;
}
