// DocumentRecovery: the editor's last resort (base/ZtLastResort.h). When
// memory runs out where nothing can refuse it and the program must end,
// the open DOF document, with its edits, is written whole to a recovery
// file and standard error names it:
//
//     Memory ran out: the DOF document, with its edits, is in
//     "/home/ann/walk.recovered.dof".
//
// The recovery file goes beside the document's file ("walk.recovered.dof"
// for "walk.dof" or "walk.dof.gz"; "notes.txt.recovered.dof" for a name
// without ".dof"), or in the home folder ("untitled.recovered.dof") for a
// new document or when the file's folder takes no new file. It never
// replaces a file: a name that is taken gets a number
// ("walk.recovered-2.dof"), also when another program takes the name
// while the recovery is written. It is written as every save is (a
// temporary file put in place once whole, here only under a name that is
// still free), from the tree's body maps one at a time and the stored
// document's sections, on memory kept since start for it.
#pragma once

#include "base/ZtStr.h"

class DofList;
class ZaMapping;
class ZtErrorState;

class DocumentRecovery {
public:
    // The memory kept for the writing, from start until it is needed.
    static constexpr size_t kReserveBytes = size_t(16) << 20;

    // Registers the last resort for a window's document: its tree, its
    // stored document (the sections the tree does not show) and the
    // stored document's path (null for a new one), the main window's
    // fields, read when memory runs out. All must live as long as the
    // program.
    static void install(const DofList& tree, const ZaMapping& stored, const ZtStr& dofPath);

    // The recovery file for the document at dofPath (null: a new one) in
    // folder (beside the file when null): a name that no file (nor link)
    // has yet.
    static ZtStr pathFor(const ZtStr& dofPath, const ZtStr& folder);
    // Writes the tree's body maps, with the sections of stored, whole to a
    // new file at path, a name pathFor chose, or, when something has that
    // name by the time the file is put in place, at the next number of it
    // ("walk.recovered-2.dof" after "walk.recovered.dof"): never over a
    // file or a link. The path written; null, with the reasons on es, when
    // it could not.
    static ZtStr write(const DofList& tree, const ZaMapping& stored, const char* path,
                       ZtErrorState& es);
    // The last resort itself: the document written, beside its file or
    // else in the home folder, and the line on standard error. Nothing for
    // a new document that maps no body: there is nothing to lose. The path
    // written, null when none.
    static ZtStr recover(const DofList& tree, const ZaMapping& stored, const ZtStr& dofPath);
};
