#pragma once
// Helpers of the catalogue tests: a record's fields as readable text, and an
// entity's members by schema name.

#include <memory>
#include <string>

#include "datarecords/entities/tests/EntityTestSupport.h"

// The fields of a whole record (header included), in record order, as
// "wire/index=value" separated by spaces. Lists show their elements in
// brackets, nested records their tag in braces; "damaged" when the body
// does not decode.
std::string DecodeFields(const Bytes& record);

// The member of `entity` that the schema calls `name`, as text in the form
// DecodeFields uses; "?" when the type has no such member.
std::string FieldText(CEntity& entity, const std::string& name);

// "Name=value Name=value ..." for the named members.
std::string FieldsText(CEntity& entity, const std::string& names);
