#pragma once
// The model's JSON form whole: the coder of records (JsonCoder.h) and the writer of their text
// (JsonWriter.h, with encodePretty and encodeCompact), which is built on the coder. Records and their
// users include this header.

#include "model/JsonCoder.h"
#include "model/JsonWriter.h"
