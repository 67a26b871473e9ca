// Model files read into a body-level model and written from one: the
// version-1 records (read record by record, written body tree first), and
// a model file of either generation by stream or by path (version 2 goes
// through model data and is built into the model).
//
// VERSION-1 FILE FORMAT (text; numbers are separated by any white space)
//
//   Zelk Graphic Model File          type name (more text on the line is fine)
//   v1.30                            1.00 <= version < 2.00 (2.00: keyword file)
//   <records>                        each starts with a letter: the next
//                                    character that is not white space
//
//   #  comment: the rest of the line, at most 80 characters, is skipped
//   S  the "F" or "P" that follows is smooth shaded ("SF", "S F")
//   X  body (ZaBodyObj::readV1): the rest of the letter's line is skipped,
//      then the name line, id, parent name line, parent id, 4 x 3 matrix;
//      ids 0 .. ZaMaxBodyId, blanks in the name become "_"
//   M  material (ZaMaterial::readV1); texture entries from version 1.10
//   G  lighting model, I light (ZaLight.h)
//   B  bone: body id, material id, first point x y z, second point x y z
//   F  polygon, P textured polygon (from 1.10), f flexible polygon (ZaPolygon.h)
//   T  triangle mesh, t textured triangle mesh (both from 1.20; ZaTMesh.h)
//   m  muscle (ZaMuscle.h)
//   V  not supported: reported on standard error, nothing of it consumed
//
// A body is read before every record that names it and a material before
// every element that uses it; a parent may follow its child, since bodies
// are linked at the end. Every parent id must name a body of the file and
// the parents must not loop. A file without records holds body 0 alone:
// "ReferenceSystemZero", parent id -1, the identity. A flex2 effect of an
// element's corner names a body read before the element too.
#include "model/ZaModel.h"

#include "base/ZtCompStream.h"
#include "base/ZtDataFileHeader.h"
#include "base/ZtErrorState.h"
#include "base/ZtFiles.h"
#include "base/ZtIdTable.h"
#include "base/ZtStream.h"
#include "bodymap/ZaMapping.h"
#include "model/ZaModelDataCache.h"
#include "model/ZaModelFileOpen.h"
#include "model/ZaModelFileSave.h"
#include "model/ZaModelHeader.h"
#include "model/ZaV1Text.h"

#include <sys/stat.h>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <vector>

namespace {

// Records between two polls of the cancel hook.
const int kCancelPollRecords = 40;
// Lines of the last record shown in a read error's context.
const int kContextLines = 5;

// The first version that knows textured polygons, and triangle meshes.
const double kTexturedPolygonVersion = 1.1;
const double kTMeshVersion = 1.2;

// The records of one version-1 read into a model.
class V1Reader {
public:
    V1Reader(ZaModel& model, std::istream& is)
        : model_(model), is_(is), memory_(dynamic_cast<const ZtSStreamBuf*>(is.rdbuf())) {
        if (memory_)
            origin_ = memory_->inputNext();
        else
            kept_ = dynamic_cast<ZtLineCountingBuf*>(is.rdbuf());
        for (ZaMaterial*& m : model_.materials.items())
            materialIds_.add(m->id, true);
    }

    // The main loop and the end steps; false after an error.
    bool run();

private:
    // The text of the records a refusal looks at: the record being read
    // and, after a number where a record should start, the record before.
    // In memory the text itself (origin_ on); from another stream whose
    // buffer counts lines, the text it kept from the last record letter
    // on that was no number, then what follows where the stream stopped
    // up to its first character that is no blank (read off the stream).
    // Places in it are counted from its origin.
    struct Text {
        const char* origin = nullptr;
        const char* stop = nullptr;  // where the stream stopped
        const char* end = nullptr;   // the end of what is known past stop
        int64_t stopLine = 0;        // the line of stop
    };
    // The text of the record that failed (made once for it); false when
    // the stream keeps none, or its record ran past what it keeps.
    bool text(Text& t);
    // Where the stream stands in the text: the place to note for a record
    // letter or a record's first field.
    size_t position() const;

    // Handles one record; its failures are on the global error state.
    void record(char letter, bool smooth);
    void body();
    void material();
    // A new element of type T read with its readV1 and checked: read
    // failure, body, material and the flex2 effects of its corners. The
    // messages are functions so that each keeps its own literal format;
    // kind names the record in the flex2 refusal as its other refusals do
    // ("Triangle mesh"), null for a bone, which has no corners.
    template <class T, class ReadFailed, class NoBody, class NoMaterial>
    void element(std::unique_ptr<T> e, std::vector<T*>& list, const char* kind,
                 ReadFailed readFailed, NoBody noBody, NoMaterial noMaterial);
    // The first flex2 effect of the corner, or of the element's corners,
    // that names no body read so far, or null.
    const ZaVertexFlex2Effect* undefinedFlex2Body(const ZaVertex& corner) const;
    template <class T>
    const ZaVertexFlex2Effect* undefinedFlex2Body(const T& element) const;
    // The line of the first corner of the element record of type T just
    // read (from headAt_) with a flex2 effect that names no body, found in
    // its text again: the line where the corner's vertex starts; 0 when
    // the text is not known.
    template <class T>
    int64_t undefinedFlex2Line();
    // Where a record whose reading failed ran out of numbers: the first
    // character after where the stream stopped that is no blank, when
    // that is the end of the input or a record letter that starts its
    // line (the next record); else null.
    const char* ranOutAt(const Text& t) const;
    // The line a refusal names when the record named no field: the last
    // line with numbers of a record that ran out (ranOutAt), else the line
    // where the stream stopped.
    int64_t stopLine();
    // Whether the element record of type T just read (from headAt_), which
    // ran out of numbers at `end`, holds whole corners but fewer than its
    // count: read again with each smaller count, one reads up to its end.
    // The count is then the damage.
    template <class T>
    bool countRanPast(const Text& t, const char* end) const;
    // The line where the parent id of the body stands, 0 when unknown.
    int64_t parentIdLine(int bodyId);
    bool versionBelow(double needed) const { return static_cast<double>(model_.version) < needed; }

    // Notes where the record's first field stands (the stream moved to it)
    // as the place of the damage, should the record be refused for a field
    // that was read (an id naming nothing, a repeated id).
    void noteHead();
    // Appends the record read before the failing one to the newest message.
    void addErrorContext() const;
    // The object the previous record made, as its writer writes it.
    std::string previousRecordText() const;
    // Trims the element arrays, links the bodies, empties the model after a
    // stop.
    void endSteps();

    ZaModel& model_;
    std::istream& is_;
    const ZtSStreamBuf* memory_;         // is_'s text in memory, or null
    const char* origin_ = nullptr;       // in memory: where the records start
    ZtLineCountingBuf* kept_ = nullptr;  // otherwise is_'s buffer when it keeps text
    std::string copy_;                   // the text of a failed record from kept_
    bool textMade_ = false;              // text() was made for the record
    Text text_;
    size_t recordAt_ = 0;                  // just after the record's letter
    size_t headAt_ = 0;                    // the first field of the last element record
    ZtIdTable<bool> materialIds_;          // of the model's materials
    char previous_ = 0;                    // letter of the last record read; 0 before the first
    const ZaBody* lastBody_ = nullptr;     // the last body record read
    bool stop_ = false;                    // cancel or a refused flex2 effect
    // A record refused for a field it read names the line of the field:
    // refusedField_ points to its place, or refusedLine_ holds its line.
    // With neither, the line where the stream stopped is named, which for a
    // field that could not be read is the damage.
    ZtStreamPlace headPlace_;
    ZtStreamPlace idPlace_;
    ZtStreamPlace parentIdPlace_;
    const ZtStreamPlace* refusedField_ = nullptr;
    int64_t refusedLine_ = 0;
    // Where the parent id of each body read stands, by body id: a parent
    // id is checked once the whole file is read.
    std::vector<std::pair<int, ZtStreamPlace>> parentIdPlaces_;
    bool parentIdPlacesSorted_ = false;
};

// The letters that start a record (an "S" before "F" or "P").
bool startsRecord(char c) { return c && std::strchr("#SXMGIBFPfTtmV", c) != nullptr; }

// The letters of the element records that give the number of their
// corners.
bool countsCorners(char letter) { return letter && std::strchr("FPfTt", letter) != nullptr; }

bool isBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The first character of a number, read where a record should start.
bool startsNumber(char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '-'; }

// Whether only blanks and tabs stand between the place and the start of
// its line (or `from`, where the search ends).
bool startsLine(const char* at, const char* from) {
    while (at > from && (at[-1] == ' ' || at[-1] == '\t'))
        --at;
    return at == from || at[-1] == '\n' || at[-1] == '\r';
}

// Reads the fields of a corner of an element record of type T that come
// before its vertex: a texture pair, a swap flag, a mode.
template <class T>
bool readCornerLead(std::istream& is) {
    constexpr bool textured =
        std::is_same_v<T, ZaTexturedPolygon> || std::is_same_v<T, ZaTexturedTMesh>;
    constexpr bool flagged = std::is_base_of_v<ZaTMesh, T> || std::is_same_v<T, ZaFlexiblePolygon>;
    float pair[2];
    int flag = 0;
    return (!textured || ZaReadFloats(is, pair, 2)) && (!flagged || ZaReadInt(is, flag));
}

bool V1Reader::run() {
    ZtErrorMark mark;
    if (!model_.body(0))
        model_.addReferenceBody();
    for (int records = 0;;) {
        char letter = 0;
        bool smooth = false;
        is_ >> letter;
        if (is_ && letter == 'S') {
            smooth = true;
            is_ >> letter;
        }
        if (!is_) {
            if (is_.eof())
                break;
            ZtError("Error reading file.");
            ZtAddLineContext(ZtStreamLine(is_));
            return false;
        }
        // A number where a record should start is refused by a look at
        // the record before: the text is kept on from that record's letter.
        if (kept_ && !startsNumber(letter))
            kept_->keepFromNext();
        recordAt_ = position();
        textMade_ = false;
        ZtErrorMark recordMark;
        refusedField_ = nullptr;
        refusedLine_ = 0;
        record(letter, smooth);
        if (recordMark.errorAdded()) {
            const int64_t line = refusedField_  ? refusedField_->line()
                                 : refusedLine_ ? refusedLine_
                                                : stopLine();
            addErrorContext();
            ZtAddLineContext(line);
            break;
        }
        if (stop_)
            break;
        if (++records % kCancelPollRecords == 0 && ZtCheckCanceled()) {
            stop_ = true;
            break;
        }
        previous_ = letter;
    }
    endSteps();
    return !mark.errorAdded();
}

void V1Reader::record(char letter, bool smooth) {
    switch (letter) {
    case '#': is_.ignore(80, '\n'); break;
    case 'S': break;
    case 'X': body(); break;
    case 'M': material(); break;
    case 'G': {
        auto lightingModel = std::make_unique<ZaLightingModel>();
        if (!lightingModel->readV1(is_)) {
            ZtError("Unable to read lighting model data.");
            return;
        }
        model_.lightingModels.append(lightingModel.release());
        break;
    }
    case 'I': {
        auto light = std::make_unique<ZaLight>();
        if (!light->readV1(is_)) {
            ZtError("Unable to read light data.");
            return;
        }
        model_.lights.append(light.release());
        break;
    }
    case 'B':
        element(
            std::make_unique<ZaBone>(), model_.bones, nullptr,
            [] { ZtError("Unable to read bone data."); },
            [](const ZaBone& b) { ZtError("Bone has an unspecified body id (%d).", b.bodyId); },
            [](const ZaBone& b) {
                ZtError("Bone of body id (%d) uses an unspecified material id (%d).", b.bodyId,
                        b.materialId);
            });
        break;
    case 'F': {
        auto polygon = std::make_unique<ZaPolygon>();
        polygon->smooth = smooth;
        element(
            std::move(polygon), model_.polygons, "Polygon",
            [] { ZtError("Unable to read polygon data."); },
            [](const ZaPolygon& p) { ZtError("Polygon has an undefined body id (%d).", p.bodyId); },
            [](const ZaPolygon& p) {
                ZtError("Polygon has an undefined material id (%d).", p.materialId);
            });
        break;
    }
    case 'P': {
        if (versionBelow(kTexturedPolygonVersion)) {
            ZtError(
                "The datafile version (%.2f) does not supporttextured polygons.  Support for "
                "textured polygons beganwith version 1.10.",
                static_cast<double>(model_.version));
            return;
        }
        auto polygon = std::make_unique<ZaTexturedPolygon>();
        polygon->smooth = smooth;
        element(
            std::move(polygon), model_.texturedPolygons, "Textured Polygon",
            [] { ZtError("Unable to read textured polygon data."); },
            [](const ZaPolygon& p) {
                ZtError("Textured Polygon has an undefined body id (%d).", p.bodyId);
            },
            [](const ZaPolygon& p) {
                ZtError("Textured Polygon has an undefined material id (%d).", p.materialId);
            });
        break;
    }
    case 'f':
        element(
            std::make_unique<ZaFlexiblePolygon>(), model_.flexiblePolygons, "Flexible Polygon",
            [] { ZtError("Unable to read flexible polygon data."); },
            [](const ZaFlexiblePolygon& p) {
                ZtError("Flexible Polygon has an undefined body id (%d).", p.bodyId);
            },
            [](const ZaFlexiblePolygon& p) {
                ZtError("Flexible Polygon has an undefined material id (%d).", p.materialId);
            });
        break;
    case 'T':
        if (versionBelow(kTMeshVersion)) {
            ZtError(
                "The datafile version (%.2f) does not supporttriangle meshes.  Support for "
                "triangle meshes beganwith version 1.20.",
                static_cast<double>(model_.version));
            return;
        }
        element(
            std::make_unique<ZaTMesh>(), model_.tmeshes, "Triangle mesh",
            [] { ZtError("Unable to read triangle mesh data."); },
            [](const ZaTMesh& m) {
                ZtError("Triangle mesh has an undefined body id (%d).", m.bodyId);
            },
            [](const ZaTMesh& m) {
                ZtError("Triangle mesh has an undefined material id (%d).", m.materialId);
            });
        break;
    case 't':
        if (versionBelow(kTMeshVersion)) {
            ZtError(
                "The datafile version (%.2f) does not supporttextured triangle meshes.  Support "
                "for triangle meshes beganwith version 1.20.",
                static_cast<double>(model_.version));
            return;
        }
        element(
            std::make_unique<ZaTexturedTMesh>(), model_.texturedTMeshes, "Textured triangle mesh",
            [] { ZtError("Unable to read textured triangle mesh data."); },
            [](const ZaTMesh& m) {
                ZtError("Textured triangle mesh has an undefined body id (%d).", m.bodyId);
            },
            [](const ZaTMesh& m) {
                ZtError("Textured triangle mesh has an undefined material id (%d).", m.materialId);
            });
        break;
    case 'm': {
        auto muscle = std::make_unique<ZaMuscle>();
        if (!muscle->readV1(is_)) {
            ZtError("Unable to read muscle data.");
            return;
        }
        model_.muscles.push_back(muscle.release());
        break;
    }
    case 'V':
        // Files of old tools may hold it; whatever follows is read as the
        // next record.
        std::cerr << "Unsupported Obj type 'V'" << std::endl;
        break;
    default:
        ZtError("Unknown object type '%c'.", letter);
        // A number starting a line where a record should start: the
        // element before held more corners than its count says.
        Text t;
        if (countsCorners(previous_) && startsNumber(letter) && text(t) && recordAt_ > headAt_ &&
            startsLine(t.origin + recordAt_ - 1, t.origin + headAt_))
            refusedField_ = &headPlace_;
        break;
    }
}

void V1Reader::noteHead() {
    is_ >> std::ws;  // as the reading of its first number would
    headPlace_.note(is_);
    headAt_ = position();
}

size_t V1Reader::position() const {
    if (memory_)
        return static_cast<size_t>(memory_->inputNext() - origin_);
    return kept_ ? kept_->keptSize() : 0;
}

bool V1Reader::text(Text& t) {
    if (textMade_) {
        t = text_;
        return t.origin != nullptr;
    }
    textMade_ = true;
    text_ = Text();
    if (memory_) {
        text_ = Text{origin_, memory_->inputNext(), memory_->inputEnd(), ZtStreamLine(is_)};
    } else if (kept_) {
        copy_.clear();
        if (kept_->appendKept(copy_)) {
            const int64_t stopLine = ZtStreamLine(is_);
            const size_t stop = copy_.size();
            // The blanks after the stop, and the character after them,
            // which is left to the stream.
            std::streambuf& buf = *is_.rdbuf();
            for (int c = buf.sgetc(); c != EOF; c = buf.snextc()) {
                copy_ += static_cast<char>(c);
                if (!isBlank(static_cast<char>(c)))
                    break;
            }
            text_ = Text{copy_.data(), copy_.data() + stop, copy_.data() + copy_.size(), stopLine};
        }
    }
    t = text_;
    return t.origin != nullptr;
}

void V1Reader::body() {
    is_.ignore(80, '\n');
    auto body = std::make_unique<ZaBody>();
    if (!body->readV1(is_, &idPlace_, &parentIdPlace_)) {
        ZtError("Unable to read body data.");
        return;
    }
    // The id decides the slot: it is checked before the array grows.
    const int id = body->id();
    refusedField_ = &idPlace_;
    if (!ZaCheckBodyId(id))
        return;
    if (model_.body(id)) {
        ZtError("Duplicate body id %d.", id);
        return;
    }
    refusedField_ = nullptr;
    ZtStr name = body->name();
    if (!name.isNull())
        body->setName(name.replaceAll(" ", "_"));
    if (static_cast<size_t>(id) >= model_.bodies.size())
        model_.bodies.resize(static_cast<size_t>(id) + 1, nullptr);
    lastBody_ = body.get();
    model_.bodies[static_cast<size_t>(id)] = body.release();
    parentIdPlaces_.emplace_back(id, parentIdPlace_);
}

void V1Reader::material() {
    auto material = std::make_unique<ZaMaterial>();
    material->fileVersion = model_.version;
    noteHead();
    if (!material->readV1(is_)) {
        ZtError("Unable to read material data.");
        return;
    }
    // The id is the record's first field.
    refusedField_ = &headPlace_;
    if (material->id < 0) {
        ZtError("Invalid material id %d: material ids cannot be negative.", material->id);
        return;
    }
    if (!materialIds_.add(material->id, true).second) {
        ZtError("Duplicate material id %d.", material->id);
        return;
    }
    refusedField_ = nullptr;
    model_.materials.append(material.release());
}

template <class T, class ReadFailed, class NoBody, class NoMaterial>
void V1Reader::element(std::unique_ptr<T> e, std::vector<T*>& list, const char* kind,
                       ReadFailed readFailed, NoBody noBody, NoMaterial noMaterial) {
    noteHead();
    if (!e->readV1(is_)) {
        readFailed();
        if constexpr (!std::is_same_v<T, ZaBone>) {
            Text t;
            if (text(t))
                if (const char* end = ranOutAt(t))
                    if (countRanPast<T>(t, end))
                        refusedField_ = &headPlace_;
        }
        return;
    }
    // The body and material ids start the record.
    ZaBody* body = model_.body(e->bodyId);
    if (!body) {
        refusedField_ = &headPlace_;
        noBody(*e);
        return;
    }
    if (!materialIds_.find(e->materialId)) {
        refusedField_ = &headPlace_;
        noMaterial(*e);
        return;
    }
    if constexpr (!std::is_same_v<T, ZaBone>) {
        if (const ZaVertexFlex2Effect* f = undefinedFlex2Body(*e)) {
            ZtError("%s has a flex2 vertex effect that references an undefined body. (%d)", kind,
                    f->bodyId);
            refusedLine_ = undefinedFlex2Line<T>();
            stop_ = true;
            return;
        }
    }
    list.push_back(e.get());
    ZaBodyElements<T>(*body).add(e.release());
}

const ZaVertexFlex2Effect* V1Reader::undefinedFlex2Body(const ZaVertex& corner) const {
    for (int k = 0; k < corner.effects.count(); ++k)
        if (const ZaVertexFlex2Effect* f = ZaAsFlex2Effect(corner.effects[k]))
            if (!model_.body(f->bodyId))
                return f;
    return nullptr;
}

template <class T>
const ZaVertexFlex2Effect* V1Reader::undefinedFlex2Body(const T& element) const {
    for (int i = 0; i < element.vertices.count; ++i) {
        const ZaVertex& corner = element.vertices.items[i];
        if (const ZaVertexFlex2Effect* f = undefinedFlex2Body(corner))
            return f;
    }
    return nullptr;
}

template <class T>
int64_t V1Reader::undefinedFlex2Line() {
    Text t;
    if (!text(t))
        return 0;
    const char* head = t.origin + headAt_;
    if (head > t.stop)
        return 0;
    // The corners as the element's reader read them; the first with such
    // an effect is named, a repeat of the corner before (which a polygon's
    // reader drops) included.
    ZtISStream record(head, static_cast<size_t>(t.stop - head));
    int bodyId = 0, materialId = 0, n = 0, otherBodyId = 0;
    if (!ZaReadElementHead(record, bodyId, materialId, n, ""))
        return 0;
    if (std::is_same_v<T, ZaFlexiblePolygon> && !ZaReadInt(record, otherBodyId))
        return 0;
    for (int i = 0; i < n; ++i) {
        if (!readCornerLead<T>(record))
            return 0;
        record >> std::ws;
        const char* cornerAt = record.sbuf()->inputNext();
        ZaVertex corner;
        if (!corner.readV1(record))
            return 0;
        if (undefinedFlex2Body(corner))
            return headPlace_.line() + ZtCountLineEnds(head, cornerAt);
    }
    return 0;
}

const char* V1Reader::ranOutAt(const Text& t) const {
    const char* record = t.origin + recordAt_;
    const char* at = t.stop;
    if (!at || record > at)
        return nullptr;
    while (at < t.end && isBlank(*at))
        ++at;
    return at == t.end || (startsRecord(*at) && startsLine(at, record)) ? at : nullptr;
}

int64_t V1Reader::stopLine() {
    Text t;
    if (!text(t))
        return ZtStreamLine(is_);
    if (!ranOutAt(t))
        return t.stopLine;
    // The stream stands before the end found (it may not have passed the
    // blanks).
    const char* last = t.stop;
    while (last > t.origin + recordAt_ && isBlank(last[-1]))
        --last;
    return t.stopLine - ZtCountLineEnds(last, t.stop);
}

template <class T>
bool V1Reader::countRanPast(const Text& t, const char* end) const {
    const char* head = t.origin + headAt_;
    if (end < head)
        return false;
    const std::string record(head, static_cast<size_t>(end - head));
    // The count is the head's third number.
    ZtISStream in(record.data(), record.size());
    int bodyId = 0, materialId = 0, n = 0;
    if (!(in >> bodyId >> materialId >> std::ws))
        return false;
    const size_t countAt = static_cast<size_t>(in.sbuf()->inputNext() - record.data());
    if (!(in >> n) || n < 1)
        return false;
    const size_t countEnd = static_cast<size_t>(in.sbuf()->inputNext() - record.data());
    // Messages of the readings again are not the file's.
    const ZtErrorState setAside(ZtGlobalErrorState);
    const auto readsWith = [&](int count, bool* whole) {
        const std::string text =
            record.substr(0, countAt) + std::to_string(count) + record.substr(countEnd);
        ZtISStream again(text.data(), text.size());
        T element;
        const bool read = element.readV1(again);
        if (whole) {
            again.clear();
            again >> std::ws;
            *whole = read && again.sbuf()->inputNext() == again.sbuf()->inputEnd();
        }
        return read;
    };
    // The largest count that reads (count 0 always does), found by halves:
    // a count that reads, any smaller one does too.
    int low = 0, high = n - 1;
    while (low < high) {
        const int mid = low + (high - low + 1) / 2;
        if (readsWith(mid, nullptr))
            low = mid;
        else
            high = mid - 1;
    }
    bool whole = false;
    readsWith(low, &whole);
    ZtGlobalErrorState = setAside;
    return whole;
}

int64_t V1Reader::parentIdLine(int bodyId) {
    if (!parentIdPlacesSorted_)
        std::sort(parentIdPlaces_.begin(), parentIdPlaces_.end(),
                  [](const auto& x, const auto& y) { return x.first < y.first; });
    parentIdPlacesSorted_ = true;
    const auto at = std::lower_bound(parentIdPlaces_.begin(), parentIdPlaces_.end(), bodyId,
                                     [](const auto& p, int id) { return p.first < id; });
    return at != parentIdPlaces_.end() && at->first == bodyId ? at->second.line() : 0;
}

std::string V1Reader::previousRecordText() const {
    ZtOSStream os;
    auto last = [](const auto& list) { return list.empty() ? nullptr : list.back(); };
    auto lastListed = [](const auto& list) {
        auto* item = list.lastItem();
        return item ? *item : nullptr;
    };
    auto write = [&](const auto* record) {
        if (record)
            record->writeV1(os);
    };
    switch (previous_) {
    case 'X': write(lastBody_); break;
    case 'M': write(lastListed(model_.materials)); break;
    case 'G': write(lastListed(model_.lightingModels)); break;
    case 'I': write(lastListed(model_.lights)); break;
    case 'B': write(last(model_.bones)); break;
    case 'F': write(last(model_.polygons)); break;
    case 'P': write(last(model_.texturedPolygons)); break;
    case 'f': write(last(model_.flexiblePolygons)); break;
    case 'T': write(last(model_.tmeshes)); break;
    case 't': write(last(model_.texturedTMeshes)); break;
    case 'm': write(last(model_.muscles)); break;
    default: break;  // "#", "S" and "V" leave nothing
    }
    const ZtStr text = os.str();
    return text.isNull() ? std::string() : std::string(text.chars(), text.length());
}

void V1Reader::addErrorContext() const {
    if (!previous_) {
        ZtError("Unable to read first object from file.");
        return;
    }
    // Writing the record may report failures of its own; they are not the
    // read's and are dropped.
    const ZtErrorState setAside(ZtGlobalErrorState);
    ZtGlobalErrorState.clear();
    std::string text = previousRecordText();
    ZtGlobalErrorState = setAside;

    size_t end = 0;
    for (int line = 0; line < kContextLines && end != std::string::npos; ++line) {
        end = text.find('\n', end);
        if (end != std::string::npos)
            ++end;
    }
    if (end != std::string::npos && end < text.size()) {
        text.resize(end);
        text += "(subsequent lines omitted)\n";
    }
    if (ZtErrorMessage* newest = ZtGlobalErrorState.message())
        newest->appendLine(ZtStr("\nThe last successfully read object was:\n") + text.c_str());
}

void V1Reader::endSteps() {
    // The body array already ends at the largest id read.
    model_.bones.shrink_to_fit();
    model_.polygons.shrink_to_fit();
    model_.texturedPolygons.shrink_to_fit();
    model_.flexiblePolygons.shrink_to_fit();
    model_.tmeshes.shrink_to_fit();
    model_.texturedTMeshes.shrink_to_fit();
    // A parent id that names no body and parents that loop are errors; a
    // refused parent id is named with its line, a loop with the parent id
    // of its body read first, which names a body read after it.
    model_.linkBodies(
        [this](const ZaBody& b) {
            if (const int64_t line = parentIdLine(b.id()))
                ZtAddLineContext(line);
        },
        [this](const std::vector<const ZaBody*>& loop) {
            int64_t first = 0;
            for (const ZaBody* b : loop) {
                const int64_t line = parentIdLine(b->id());
                if (line > 0 && (first == 0 || line < first))
                    first = line;
            }
            if (first > 0)
                ZtAddLineContext(first);
        });
    if (stop_)
        model_.clear();
}

// The version-1 reader takes a body's name as the whole line, without the
// white space at its ends, and refuses negative or repeated material ids:
// a model that would not read back as it is gets an error naming the body
// or material and the reason, and false.
void refuseV1(const char* what, const ZtStr& name, const char* reason) {
    ZtAddError(ZtStr(what) + " \"" + (name.isNull() ? ZtStr("") : name) +
               "\" cannot be written: " + reason + ".");
}

bool writableAsV1(const ZaModel& model) {
    ZtErrorMark mark;
    std::unordered_set<int> bodyIds;  // the bodies written, and body 0
    ZaForEachInSubtree(model.body(0), [&bodyIds](const ZaBody* b) {
        bodyIds.insert(b->id());
        const ZtStr& name = b->name();
        if (b->id() == 0 || name.isNull() || name.length() == 0)
            return;
        const char* p = name.chars();
        const unsigned char first = static_cast<unsigned char>(p[0]);
        const unsigned char last = static_cast<unsigned char>(p[name.length() - 1]);
        if (name.findChar('\n') || name.findChar('\r'))
            refuseV1("Body", name, "its name holds a line break");
        else if (std::isspace(first) || std::isspace(last))
            refuseV1("Body", name, "its name starts or ends with a blank");
    });
    std::unordered_set<int> ids;
    for (const ZaMaterial* m : model.materials.items()) {
        if (m->id < 0)
            refuseV1("Material", m->name, "its id is negative");
        else if (!ids.insert(m->id).second)
            refuseV1("Material", m->name, "another material has the same id");
        for (int k = 0; k < m->textures.count; ++k)
            if (m->textures.items[k].kind == ZaTexture::ExplicitImage)
                refuseV1("Material", m->name, "its explicit texture image does not read back");
    }
    // The reader takes an element only after its body and its material,
    // and only when the flex2 effects of its corners name bodies read.
    auto elements = [&](const auto& list, const char* kind) {
        for (const auto* e : list) {
            if (!bodyIds.count(e->bodyId)) {
                ZtError(
                    "%s cannot be written: its body id %d names no body below the reference "
                    "body.",
                    kind, e->bodyId);
                return;
            }
            if (!ids.count(e->materialId)) {
                ZtError("%s cannot be written: its material id %d names no material.", kind,
                        e->materialId);
                return;
            }
        }
    };
    elements(model.bones, "A bone");
    elements(model.tmeshes, "A triangle mesh");
    elements(model.texturedTMeshes, "A textured triangle mesh");
    elements(model.polygons, "A polygon");
    elements(model.texturedPolygons, "A textured polygon");
    elements(model.flexiblePolygons, "A flexible polygon");
    auto flex2Bodies = [&](const auto& list, const char* kind) {
        for (const auto* e : list)
            for (int i = 0; i < e->vertices.count; ++i) {
                const ZaVertexEffects& effects = e->vertices.items[i].effects;
                for (int k = 0; k < effects.count(); ++k)
                    if (const ZaVertexFlex2Effect* f = ZaAsFlex2Effect(effects[k]))
                        if (!bodyIds.count(f->bodyId)) {
                            ZtError(
                                "%s cannot be written: a flex2 effect names body id %d, "
                                "which is not below the reference body.",
                                kind, f->bodyId);
                            return false;
                        }
            }
        return true;
    };
    if (!flex2Bodies(model.tmeshes, "A triangle mesh") ||
        !flex2Bodies(model.texturedTMeshes, "A textured triangle mesh") ||
        !flex2Bodies(model.polygons, "A polygon") ||
        !flex2Bodies(model.texturedPolygons, "A textured polygon") ||
        !flex2Bodies(model.flexiblePolygons, "A flexible polygon"))
        return false;
    return !mark.errorAdded();
}

}  // namespace

// ---------------------------------------------------------------------------
// Reading

bool ZaModel::readV1(std::istream& is) { return V1Reader(*this, is).run(); }

bool ZaModel::read(std::istream& is, const ZtStr& directory, const ZtStr& cacheKey) {
    ZaModelDataCache* cache = ZaModelDataCache::installed();
    const ZaModelData* cached =
        cache && !cacheKey.isNull() ? cache->lookup(cacheKey.chars()) : nullptr;
    const std::function<void()> nothing = [] {};
    return readOpened(ZaOpenedModelFile{is, cacheKey, directory, cached, nothing}, nullptr);
}

bool ZaModel::readOpened(const ZaOpenedModelFile& file, const ZtIncludeChain* chain) {
    ZtErrorMark mark;
    clear();
    float fileVersion = 0;
    if (!ZaReadModelStart(file.text, ZaModelHeaderKind::AnyVersion, &fileVersion))
        return false;
    version = fileVersion;
    if (fileVersion < 2.0f) {
        readV1(file.text);
        file.textDone();
    } else {
        // The header was read here; the data reads what follows it.
        ZaModelData data;
        const bool dataRead =
            data.readToBuild(file.text, file.directory, file.cacheKey, file.cached, chain);
        file.textDone();
        if (dataRead)
            data.buildModelReleasing(*this);
    }
    if (mark.errorAdded()) {
        clear();
        return false;
    }
    return true;
}

bool ZaModel::read(std::istream& is, const ZtStr& directory) {
    return read(is, directory, ZtStr());
}

bool ZaModel::read(const char* path) {
    ZtIncludeChain link;
    bool opened = false;
    // A file that could not be opened leaves the model alone; any other
    // refusal empties it, whether the file was refused by its header, its
    // size or the memory, or its compressed data was found damaged when the
    // stream closed: never an older model, never a shorter one.
    const auto discard = [&] {
        if (opened)
            clear();
    };
    const bool ok = ZaReadModelFile(
        path, ZaModelHeaderKind::AnyVersion, ZaModelTextBuiltPerByte, link, nullptr,
        [&](const ZaOpenedModelFile& file) { readOpened(file, &link); }, {}, &opened, discard);
    if (!ok)
        discard();
    return ok;
}

// ---------------------------------------------------------------------------
// Writing

bool ZaModel::writeV1(std::ostream& os) const {
    ZtErrorMark mark;
    // Nothing is written of a model whose text would not read back as it is.
    if (!writableAsV1(*this)) {
        ZtError("Unable to write file.");
        return false;
    }
    os << ZtModelFileId << '\n' << std::flush;
    if (!os) {
        ZtError("Unable to write header id.");
        return false;
    }
    // Fixed notation stays on for the records; only the precision is given
    // back.
    os.setf(std::ios::fixed | std::ios::left, std::ios::floatfield | std::ios::adjustfield);
    const std::streamsize precision = os.precision(2);
    os << 'v' << 1.3;
    os.precision(precision);
    os << '\n' << std::flush;
    if (!os) {
        ZtError("Unable to write header version.");
        return false;
    }

    // The body tree below body 0, each body before its children.
    bool failed = false;
    ZaForEachInSubtree(body(0), [&](const ZaBody* b) {
        if (failed || b->id() == 0)
            return;
        b->writeV1(os);
        if (mark.errorAdded()) {
            ZtError("Unable to write body.");
            failed = true;
        }
    });
    if (failed)
        return false;

    auto records = [&](const auto& list, const char* failure) {
        for (const auto* record : list) {
            record->writeV1(os);
            if (mark.errorAdded()) {
                ZtError("%s", failure);
                return false;
            }
        }
        return true;
    };
    auto listed = [&](const auto& list, const char* failure) {
        for (const auto* record : list.items()) {
            record->writeV1(os);
            if (mark.errorAdded()) {
                ZtError("%s", failure);
                return false;
            }
        }
        return true;
    };
    if (!listed(materials, "Unable to write material.") ||
        !listed(lightingModels, "Unable to write lighting model.") ||
        !listed(lights, "Unable to write light.") ||
        !records(bones, "Unable to write bone data.") ||
        !records(tmeshes, "Unable to write triangle mesh.") ||
        !records(texturedTMeshes, "Unable to write textured triangle mesh.") ||
        !records(polygons, "Unable to write polygon.") ||
        !records(texturedPolygons, "Unable to write textured polygon.") ||
        !records(flexiblePolygons, "Unable to write flexible polygon.") ||
        !records(muscles, "Unable to write muscle."))
        return false;
    // A buffered stream may fail only when it passes its bytes on.
    if (!os.flush()) {
        ZtError("Unable to write file.");
        return false;
    }
    return !mark.errorAdded();
}

bool ZaModel::writeV1(const char* path) const {
    // The file is replaced only once it was written whole; a .gz or .Z
    // name is written compressed.
    return ZaSaveModelFile(path, [this](std::ostream& os) { return writeV1(os); });
}
