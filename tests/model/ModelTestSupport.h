// Helpers shared by the model-data tests: a fixture with an empty global
// error state, model data read from text, the text
// model data writes, and a dump of every field of model data, so that two
// objects compare with a readable difference.
#pragma once

#include "base/ZtErrorState.h"
#include "base/ZtStream.h"
#include "model/ZaModelData.h"
#include "tests/support/ErrorStateSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace vtest {

// Each test starts and ends with an empty global error state.
using ModelTest = GlobalErrorsCleared;

// The header and the sections given.
inline std::string modelText(const std::string& sections) {
    return "Zelk Graphic Model File\nv2.00\n" + sections;
}

inline std::string dumpOf(const ZaModelData& md);

// Reads a whole file's text (header and sections) into md; the result of
// the reading, with the messages in *messages (then cleared from the state).
// The text is read twice, from a stream that copies each section out (a
// few bytes per buffer load, lines counted as a file's are) and from
// memory, where the large sections are read in place; both readings must
// give the same model data, result and messages. With inMemory the
// messages of the reading in memory go there instead of being compared: a
// check made once the whole file was read names, in memory, the line of
// the entry it refuses, and from a stream, which has passed the text by
// then, the line of the entry's section.
inline bool readModelText(ZaModelData& md, const std::string& text, std::string* messages = nullptr,
                          const ZtStr& directory = ZtStr(),
                          std::string* inMemoryMessages = nullptr) {
    ZaModelData inPlace(md);
    auto read = [&](std::istream& in, ZaModelData& into, std::string* said) {
        bool ok = ZaReadModelDataHeader(in, nullptr, ZtGlobalErrorState) &&
                  into.readSections(in, directory);
        *said = messagesOf(ZtGlobalErrorState);
        ZtGlobalErrorState.clear();
        return ok;
    };
    vtest::TextStream copying(text);
    ZtISStream inMemory(text.data(), text.size());
    std::string said, saidInPlace;
    bool ok = read(copying, md, &said);
    EXPECT_EQ(read(inMemory, inPlace, &saidInPlace), ok);
    if (inMemoryMessages)
        *inMemoryMessages = saidInPlace;
    else
        EXPECT_EQ(saidInPlace, said);
    EXPECT_EQ(dumpOf(inPlace), dumpOf(md));
    if (messages)
        *messages = said;
    return ok;
}

// The messages of a read that failed in a section, as the reader ends
// them: with the line the section starts on and its tag. Messages that
// hold no error (none, or warnings alone) stay as they are.
inline std::string failedAt(const std::string& messages, int line, const char* section) {
    bool error = false;
    for (size_t at = 0; at < messages.size() && !error;) {
        error = messages.compare(at, 9, "WARNING: ") != 0;
        at = messages.find('\n', at);
        at = at == std::string::npos ? messages.size() : at + 1;
    }
    if (!error)
        return messages;
    return messages + "At line " + std::to_string(line) + ", in the " + section + " section.\n";
}

// failedAt for the last top-level entry of sections, the sections read
// after a header of two lines: the line it starts on (or namedLine, the
// line of the damage inside it) and its tag as written. The tables of
// failing sections hold their messages without it.
inline std::string failedInLastEntry(const std::string& sections, const std::string& messages,
                                     int namedLine = 0) {
    int line = 0, entryLine = 0, depth = 0;
    std::string tag;
    for (size_t at = 0; at < sections.size();) {
        size_t end = sections.find('\n', at);
        if (end == std::string::npos)
            end = sections.size();
        const std::string text = sections.substr(at, end - at);
        ++line;
        const size_t first = text.find_first_not_of(" \t\r");
        if (first != std::string::npos && text[first] == '}') {
            --depth;
        } else if (first != std::string::npos && text[first] != '#') {
            if (depth == 0) {
                entryLine = line;
                tag = text.substr(first, text.find_first_of(":{") - first);
                tag.erase(tag.find_last_not_of(" \t") + 1);
            }
            const size_t last = text.find_last_not_of(" \t\r");
            if (text[last] == '{')
                ++depth;
        }
        at = end + 1;
    }
    return failedAt(messages, namedLine ? namedLine : entryLine + 2, tag.c_str());
}

// The text with the first `from` on its line `line` (1-based) replaced by
// `to`; a failure of the test when that line does not hold it.
inline std::string damagedLine(const std::string& text, int line, const std::string& from,
                               const std::string& to) {
    size_t start = 0;
    for (int n = 1; n < line && start != std::string::npos; ++n) {
        start = text.find('\n', start);
        if (start != std::string::npos)
            ++start;
    }
    const size_t end = start == std::string::npos ? start : text.find('\n', start);
    const size_t at = start == std::string::npos ? start : text.find(from, start);
    if (at == std::string::npos || at >= end) {
        ADD_FAILURE() << "line " << line << " does not hold \"" << from << "\"";
        return text;
    }
    return text.substr(0, at) + to + text.substr(at + from.size());
}

// The messages of reading the sections given (after a valid header).
inline std::string readMessages(const std::string& sections) {
    ZaModelData md;
    std::string m;
    readModelText(md, modelText(sections), &m);
    return m;
}

// Sets (or with a null value unsets) an environment variable for the life
// of the object, then restores it.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        hadOld_ = old != nullptr;
        old_ = old ? old : "";
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (hadOld_)
            setenv(name_.c_str(), old_.c_str(), 1);
        else
            unsetenv(name_.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_, old_;
    bool hadOld_ = false;
};

// Reads one version-1 record (after its letter) with the record's own
// readV1; its messages, then cleared from the state, in *messages.
template <class Record>
bool readV1Record(Record& record, const std::string& text, std::string* messages) {
    std::istringstream in(text);
    bool ok = record.readV1(in);
    *messages = messagesOf(ZtGlobalErrorState);
    ZtGlobalErrorState.clear();
    return ok;
}

// The record as its writeV1 writes it on a new stream.
template <class Record>
std::string writtenV1(const Record& record) {
    std::ostringstream os;
    EXPECT_TRUE(record.writeV1(os)) << messagesOf(ZtGlobalErrorState);
    return os.str();
}

inline std::string textOf(const ZaModelData& md) {
    std::ostringstream os;
    EXPECT_TRUE(md.write(os)) << messagesOf(ZtGlobalErrorState);
    return os.str();
}

// Every field of the model data, numbers with nine significant digits.
inline std::string dumpOf(const ZaModelData& md) {
    std::ostringstream os;
    os.precision(9);
    auto str = [](const ZtStr& s) { return s.isNull() ? std::string("<null>") : "'" + std::string(s.chars()) + "'"; };
    auto pt = [&](const ZtPoint& p) { os << p.x << ',' << p.y << ',' << p.z << ' '; };
    auto color = [&](const char* what, const ZtOptional<ZtFColor>& c) {
        if (!c.isEmpty())
            os << what << ' ' << c.value().red << ',' << c.value().green << ',' << c.value().blue << '\n';
    };
    auto lists = [&](const char* what, const auto& l) {
        os << what << ':';
        for (int k = 0; k < l.offsets.count; ++k)
            os << ' ' << l.offsets.items[k];
        os << " |";
        for (int k = 0; k < l.indices.count; ++k) {
            if constexpr (std::is_same_v<std::decay_t<decltype(l.indices.items[k])>, int>)
                os << ' ' << l.indices.items[k];
            else
                os << ' ' << l.indices.items[k].vertexIndex << '/' << l.indices.items[k].texCoordIndex;
        }
        os << '\n';
    };
    os << "external " << md.bodiesExternal << md.materialsExternal << " combine "
       << md.combineVertexNormals << " units " << str(md.lengthUnits) << ' ' << md.lengthScale << ' '
       << str(md.angleUnits) << ' ' << md.angleScale << '\n';
    for (int i = 0; i < md.bodies.count; ++i) {
        const ZaMDBody& b = *md.bodies.items[i];
        os << "body " << str(b.name) << " id " << (b.id.isEmpty() ? std::string("-") : std::to_string(b.id.value()))
           << " parent " << str(b.parentName) << " t ";
        pt(b.coordSystem.translation);
        os << "r ";
        pt(b.coordSystem.rotation);
        os << "order " << b.coordSystem.rotationOrder[0] << b.coordSystem.rotationOrder[1]
           << b.coordSystem.rotationOrder[2] << '\n';
    }
    for (int i = 0; i < md.sliderGroups.count; ++i) {
        const ZaMDSliderGroup& g = *md.sliderGroups.items[i];
        os << "sliders " << str(g.name) << ':';
        for (int k = 0; k < g.sliders.count; ++k)
            os << ' ' << str(g.sliders.items[k]) << '@' << g.sortedIndex.items[k];
        os << '\n';
    }
    for (int i = 0; i < md.materials.count; ++i) {
        const ZaMDMaterial& m = *md.materials.items[i];
        os << "material " << str(m.name) << '\n';
        color("emission", m.emission);
        color("ambient", m.ambient);
        color("diffuse", m.diffuse);
        color("specular", m.specular);
        if (!m.shininess.isEmpty())
            os << "shininess " << m.shininess.value() << '\n';
        if (!m.alpha.isEmpty())
            os << "alpha " << m.alpha.value() << '\n';
        for (int k = 0; k < m.textures.count; ++k) {
            const ZaMDTexture& t = m.textures.items[k];
            os << "texture " << str(t.name) << ' ' << str(t.alphaOverrideImage) << ' ' << t.type << ' '
               << t.unit << '\n';
        }
    }
    for (int i = 0; i < md.vertices.count; ++i) {
        const ZaMDVertices& v = *md.vertices.items[i];
        os << "vertices " << str(v.name) << ": ";
        for (int k = 0; k < v.coordinates.count; ++k)
            pt(v.coordinates.items[k]);
        os << '\n';
        for (int k = 0; k < v.effects.blendEffects.count; ++k) {
            const ZaMDBlendVEffects& b = *v.effects.blendEffects.items[k];
            os << "blend " << str(b.sliderGroup) << ' ' << str(b.sliderName) << ':';
            for (int j = 0; j < b.vectors.count; ++j)
                os << ' ' << b.vectors.items[j].x << ',' << b.vectors.items[j].y << ','
                   << b.vectors.items[j].z << '@' << b.vectors.items[j].vertexIndex;
            os << '\n';
        }
        for (int k = 0; k < v.effects.flexEffects.count; ++k) {
            const ZaMDFlexVEffects& f = *v.effects.flexEffects.items[k];
            os << "flex " << str(f.body) << ':';
            for (int j = 0; j < f.weights.count; ++j)
                os << ' ' << f.weights.items[j].weight << '@' << f.weights.items[j].vertexIndex;
            os << '\n';
        }
    }
    for (int i = 0; i < md.geometries.count; ++i) {
        const ZaMDGeometry& g = *md.geometries.items[i];
        os << "geometry " << str(g.body) << ' ' << str(g.vertices) << " tc:";
        for (int k = 0; k < g.textureCoords.count; ++k)
            os << ' ' << g.textureCoords.items[k].s << ',' << g.textureCoords.items[k].t;
        os << '\n';
        for (int k = 0; k < g.materialGroups.count; ++k) {
            const ZaMDMaterialGroup& mg = *g.materialGroups.items[k];
            os << "group " << str(mg.material) << " width " << mg.lineWidth << " bones:";
            for (int j = 0; j < mg.bones.count; ++j) {
                os << ' ';
                pt(mg.bones.items[j].first);
                pt(mg.bones.items[j].second);
            }
            os << '\n';
            lists("polygons", mg.polygons);
            lists("strips", mg.triangleStrips);
            lists("tpolygons", mg.texturedPolygons);
            lists("tstrips", mg.texturedTriangleStrips);
            lists("lines", mg.lines);
        }
    }
    for (int i = 0; i < md.includes.count; ++i) {
        const ZaMDInclude& inc = *md.includes.items[i];
        os << "include " << str(inc.fileName) << ' ' << inc.bodyIdOffset << ' ' << str(inc.bodyNameSuffix)
           << '\n';
    }
    return os.str();
}

}  // namespace vtest
