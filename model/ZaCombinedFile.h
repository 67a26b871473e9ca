// Model and motion data brought together: one text file holding a model
// file, a DOF file, a text sysvar file and, when there is one, a scaling
// file; and a motion of one model re-expressed as plain per-axis values
// (three translations, three rotations per body) for a second model with
// the same body ids.
#pragma once

class ZaMapping;
class ZaModel;
class ZaModelData;
class ZaMotion;
class ZaScaling;
class ZaUnlockedBodyMap;
class ZaUnlockedTransform;

// Writes the combined file (format in ZaCombinedFile.cpp). The text is
// made first and then replaces the file at path in one step: a failure
// leaves the old file as it was. Failures go to the global error state
// (false): ZtCheckWritable's, a section's writer's followed by "Unable to
// write model." (mapping, motion, scaling), or the system's reason and
// "Unable to create \"%s\".". The motion is written, not changed.
bool ZaWriteCombinedFile(const char* path, const ZaModelData& modelData, const ZaMapping& mapping,
                         ZaMotion& motion, const ZaScaling& scaling);

// Slot i (0 to 5) receives the body map's transform for the code i + 1
// (1 TX, 2 TY, 3 TZ, 4 RX, 5 RY, 6 RZ) when it is active (a simple
// transform driven by a sysvar, or a combination); null otherwise and for
// every slot without a body map.
void ZaActiveTransformsByCode(ZaUnlockedTransform* slots[6], const ZaUnlockedBodyMap* map);

// Fills out (body maps appended) and replaces outMotion: for each body of
// the target in id order whose body map in the source mapping exists, or
// whose rest frame is turned against the source body of the same id, a
// body map TX, TY, TZ, RZ, RY, RX of simple transforms (the translations
// driven only when the source drives a translation; sysvars numbered from 1
// in body order), and in each frame the values that pose the target body as
// the source body is posed. Target bodies without a source body of the
// same id are left out.
void ZaMakeSixAxisMapping(ZaMapping& out, ZaMotion& outMotion, const ZaModel& target,
                          const ZaModel& source, const ZaMapping& sourceMapping,
                          const ZaMotion& sourceMotion);
