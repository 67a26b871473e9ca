// The check that a source mapping drives the bodies of a model exactly as
// a mapping does, before a motion made for the source is played through
// the mapping.
#pragma once

class ZaMapping;
class ZaModel;

// Whether source drives every body that mapping maps exactly as mapping
// does (equal body maps for equal ids) and maps no body that mapping does
// not. The first difference is an error naming the body (by the model's
// name for it when a model is given and has the body, else by id) and
// gives false. Body maps of mapping without a counterpart are accepted.
bool ZaCheckSourceCompatible(const ZaMapping& mapping, const ZaMapping& source,
                             const ZaModel* model);
