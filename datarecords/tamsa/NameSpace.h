#pragma once
// What one loaded scene file brought into a file object: flat lists of every
// folder, entity, group, clip and particle template (nested ones included) and
// the string table of the load. The namespace owns its objects: they are
// deleted with it. It also keeps the template sets its entities were made
// from, so templates live as long as anything that may point at them.

#include <memory>
#include <vector>

#include "datarecords/tamsa/Clip.h"
#include "datarecords/tamsa/Entity.h"
#include "datarecords/tamsa/Folder.h"
#include "datarecords/tamsa/Group.h"
#include "datarecords/tamsa/PSTemplate.h"
#include "datarecords/tamsa/TSearchable.h"
#include "datarecords/tamsa/Template.h"

namespace tamsa {

class NameSpace {
public:
    NameSpace() = default;
    ~NameSpace() { DeleteObjects(); }
    NameSpace(const NameSpace&) = delete;
    NameSpace& operator=(const NameSpace&) = delete;

    // Deletes every object and empties the string table.
    void DeleteObjects();
    void DropMaps() const;

    TSearchable<Folder> folders;
    TSearchable<Entity> entities;
    TSearchable<Group> groups;
    TSearchable<Clip> clips;
    TSearchable<PSTemplate> particleTemplates;
    std::vector<kesto::String> strings;
    bool loaded = false;
    std::vector<std::shared_ptr<const TemplateSet>> templateSets;
};

}  // namespace tamsa
