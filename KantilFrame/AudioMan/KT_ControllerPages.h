#pragma once
/**
 * The instance's NKS controller pages as a controller-assignment chunk.
 *
 * One layout serves every consumer: the NKS export of the editor's preset lists (through the
 * view interface) and the VST2 adapter, which hands the pages to an NKS host with no editor open.
 * The pages come from the audio manager alone (`KT_AudioMan::updateAutomappings`, 8 knobs a
 * page), so no view is needed to build them.
 *
 * Thread contract: UI thread (the audio manager's page builders read the current patch).
 */
#include <cstdint>

class ControllerAssignmetChunk;
class KT_AudioMan;

/**
 * Appends the audio manager's controller pages for the current patch to `chunk`, one chunk page
 * per page: a knob's slot holds the parameter's published index ("id") and the knob's name, the
 * first knob of a section also the section's name, and "autoname" and "vflag" false; a knob
 * without a published parameter is an "unset" slot. Knobs past the 8th of a page are left out
 * (logged). Answers the number of pages added (0 when the product has none).
 */
int32_t fillControllerPages(KT_AudioMan& audioMan, ControllerAssignmetChunk& chunk);
