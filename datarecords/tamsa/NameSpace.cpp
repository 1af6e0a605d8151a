/*
 * Passes deletion and map dropping on to the five object lists; deletion also clears the strings
 * but leaves templateSets and loaded alone.
 */
#include "datarecords/tamsa/NameSpace.h"

namespace tamsa {

void NameSpace::DeleteObjects() {
    folders.DeleteAll();
    entities.DeleteAll();
    groups.DeleteAll();
    clips.DeleteAll();
    particleTemplates.DeleteAll();
    strings.clear();
}

void NameSpace::DropMaps() const {
    folders.DropMaps();
    entities.DropMaps();
    groups.DropMaps();
    clips.DropMaps();
    particleTemplates.DropMaps();
}

}  // namespace tamsa
