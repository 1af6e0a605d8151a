/*
 * Reads and writes whole records: a header, then a body handled by the reader/writer found for the
 * head id and tag. Both ways of reading, into a given entity or into one made from the header's
 * tag, end in ReadBody. Every operation notes where the record starts and returns there on
 * failure, so a caller can skip the record or give up without a half-moved stream. `depth` is
 * handed on to the field reader or writer and bounds the nesting.
 */
#include "datarecords/entities/rw/EntityRWRegistry.h"

#include "datarecords/entities/Entity.h"
#include "datarecords/entities/EntityFactory.h"
#include "datarecords/entities/record/EntityFieldReader.h"
#include "datarecords/entities/record/EntityFieldWriter.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/entities/record/EntityRecordWindow.h"
#include "datarecords/entities/record/RecordStreams.h"
#include "datarecords/entities/rw/EntityRW.h"
#include "datarecords/entities/rw/EntityRWSelector.h"
#include "master_libs/Kesto/stream/LittleEndian.h"

using kesto::stream::StoreU32;

// Defined here, where the selector class is complete: the header only declares it, and the map's
// unique_ptrs need the full type to delete.
CEntityRWRegistry::CEntityRWRegistry() = default;
CEntityRWRegistry::~CEntityRWRegistry() = default;

CEntityRWRegistry& CEntityRWRegistry::GetInstance() {
    static CEntityRWRegistry registry;
    return registry;
}

bool CEntityRWRegistry::Insert(uint8_t headId, std::unique_ptr<CEntityRWSelector> selector) {
    // A null selector must not get in, since FindReader calls each stored one without a test.
    if (!selector || m_selectors.count(headId) != 0) return false;
    m_selectors.emplace(headId, std::move(selector));
    return true;
}

void CEntityRWRegistry::ResetForTests() {
    // Frees the selectors and with them their readers/writers, so pointers obtained from
    // FindReader are dangling afterwards.
    GetInstance().m_selectors.clear();
}

CEntityRW* CEntityRWRegistry::FindReader(uint8_t headId, uint32_t tag) const {
    if (headId != kHeadIdAny) {
        auto it = m_selectors.find(headId);
        return it != m_selectors.end() ? it->second->FindByTag(tag) : nullptr;
    }
    for (const auto& entry : m_selectors) {
        if (CEntityRW* rw = entry.second->FindByTag(tag)) return rw;
    }
    return nullptr;
}

namespace {

void MoveTo(IRecordInput& input, int position) {
    input.Seek(position - input.Tell());
}
void MoveTo(IRecordOutput& output, int position) {
    output.Seek(position - output.Tell());
}

}  // namespace

bool CEntityRWRegistry::WriteAt(IRecordOutput& output, CEntity& entity, uint8_t headId, int depth) const {
    const int recordStart = output.Tell();
    // Depth 32 still passes and 33 fails. Both early returns come before the first byte and before
    // OnBeforeWrite, so there is nothing to undo.
    if (depth > kMaxEntityNesting) return false;
    const CEntityRW* rw = FindReader(headId, entity.GetType());
    if (rw == nullptr) return false;

    CEntityRecordHeader header;
    header.HeadId = headId;
    header.Tag = entity.GetType();
    header.Version = entity.GetVersion();
    entity.OnBeforeWrite();

    bool ok = WriteRecordHeader(output, header);
    const int bodyStart = output.Tell();
    if (ok) {
        CEntityFieldWriter writer(output, depth);
        ok = rw->Write(writer, entity);
    }
    // Called after a failed write as well, so each OnBeforeWrite gets its counterpart.
    entity.OnAfterWrite();
    if (ok) {
        const int end = output.Tell();
        uint8_t length[4];
        StoreU32(length, static_cast<uint32_t>(end - bodyStart));
        // The length is known only once the body is written, so it is filled in afterwards: for a
        // record at 100 with a 30-byte body, 30 goes into bytes 105 to 108. The move back to `end`
        // keeps the next write from landing inside this body.
        MoveTo(output, recordStart + 5);
        ok = output.Write(length, 4) == 4;
        MoveTo(output, end);
    }
    if (!ok) {
        // The move must come first, because Truncate cuts at the current position.
        MoveTo(output, recordStart);
        output.Truncate();
    }
    return ok;
}

bool CEntityRWRegistry::ReadAt(IRecordInput& input, CEntity& entity, uint8_t headId, int depth) const {
    const int recordStart = input.Tell();
    CEntityRecordHeader header;
    const bool ok = depth <= kMaxEntityNesting && ReadRecordHeader(input, header) &&
                    (headId == kHeadIdAny || headId == header.HeadId);
    if (!ok) {
        MoveTo(input, recordStart);
        return false;
    }
    return ReadBody(input, entity, header, recordStart, depth);
}

bool CEntityRWRegistry::ReadBody(IRecordInput& input, CEntity& entity, const CEntityRecordHeader& header,
                                 int recordStart, int depth) const {
    const uint32_t type = entity.GetType();
    // The lookup uses the head id found in the record and the entity's own type. An entity of type
    // 0 is not held to the header's tag.
    const CEntityRW* rw = type == 0 || type == header.Tag ? FindReader(header.HeadId, type) : nullptr;
    // Extra tail bytes (written by no writer) are passed over as SkipEntity
    // does; a body that runs past the input is damaged.
    bool ok = rw != nullptr && header.BodyLength >= 0 && header.TailExtra >= 0 &&
              header.TailExtra <= input.Size() - input.Tell();
    if (ok) {
        // The remaining bytes are measured again after the tail: with 50 left, a tail of 10
        // passes, but a body of 45 then fails against 40. Comparing each length with what is left
        // avoids a sum that could overflow.
        input.Seek(header.TailExtra);
        ok = header.BodyLength <= input.Size() - input.Tell();
    }
    if (ok) {
        const int bodyEnd = input.Tell() + header.BodyLength;
        // Done only after the header checks, so a record refused by them leaves the entity's lists
        // alone.
        rw->ClearLists(entity);
        {
            CEntityRecordWindow window(input, header.BodyLength);
            CEntityFieldReader reader(window, depth);
            ok = rw->ReadFields(reader, entity);
        }  // the window's end leaves `input` where the fields stopped
        // Has to follow the window's end, which sets the position of `input` itself.
        if (ok) MoveTo(input, bodyEnd);
    }
    if (!ok) {
        MoveTo(input, recordStart);
        return false;
    }
    // Runs for a completely read body only, with the input already past the record.
    entity.OnAfterRead();
    return true;
}

std::unique_ptr<CEntity> CEntityRWRegistry::ReadEntityAt(IRecordInput& input, int depth) const {
    // The header is read once: it names the class to make and then the
    // reader/writer of the body.
    const int start = input.Tell();
    CEntityRecordHeader header;
    std::unique_ptr<CEntity> entity;
    if (depth <= kMaxEntityNesting && ReadRecordHeader(input, header)) entity = CreateEntityByTag(header.Tag);
    if (!entity) {
        MoveTo(input, start);
        return nullptr;
    }
    // ReadBody has already moved the input back, and the partly filled entity is freed on return.
    if (!ReadBody(input, *entity, header, start, depth)) return nullptr;
    return entity;
}
