// The skeleton alone, as the editor's body list and the 3-D view keep it:
// copies of bodies (ZaBodyObj) stored by body id, each linked to its
// parent and children, without the geometry, materials or anything else of
// a model. Filled from an array of bodies, from a body-level model or from
// a model file of either generation; it owns its copies.
#pragma once

#include "base/ZtArray.h"
#include "model/ZaBodyObj.h"

#include <iosfwd>

class ZaModel;

class ZaBodyHierarchy {
public:
    ZaBodyHierarchy() = default;
    // Starts empty, then assign(bodies).
    explicit ZaBodyHierarchy(const ZtArray<ZaBodyObj*>& bodies);
    ~ZaBodyHierarchy();
    ZaBodyHierarchy(const ZaBodyHierarchy&) = delete;
    ZaBodyHierarchy& operator=(const ZaBodyHierarchy&) = delete;

    // Deletes every body and leaves no slots; the number of bodies stays
    // as it was counted.
    void clear();
    // Replaces the bodies by copies of the given ones (null slots stay
    // null; the caller keeps its bodies) and links every body from slot 1
    // on to the body in the slot of its parent id, children in slot order.
    // A parent id below 0 ("Body %d has an invalid parent id."), one that
    // names no body ("Could not find parent body %d for child body %d.")
    // or parents that loop ("Body %d is its own ancestor: the parent ids
    // form a loop.") leave the hierarchy empty, with no bodies counted
    // (false). The body in slot 0 is never linked.
    bool assign(const ZtArray<ZaBodyObj*>& bodies);
    // Exchanges the bodies of the two hierarchies, allocating nothing.
    void swap(ZaBodyHierarchy& other);
    // The number of bodies becomes the number of non-null slots.
    void recount();
    // assign of the model's bodies (parent id, id, name and local
    // transform of each, in the same slots).
    bool setFromModel(const ZaModel& model);
    // Reads a model file of either generation by path into a temporary
    // model and, when that read added no error, takes its bodies; after an
    // error the hierarchy keeps what it held (false).
    bool readModelFile(const char* path);
    // The same from a stream, relative texture names taken from the data
    // directory's model directory.
    bool readModelFile(std::istream& is);
    // Each body's diagnostic dump (ZaBodyObj::print), in slot order.
    void print(std::ostream& os) const;

    ZtDArray<ZaBodyObj*> bodies;  // by slot (the body id); empty slots null; owned
    int numBodies = 0;            // non-null slots, as last counted
};
