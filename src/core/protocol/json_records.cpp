/*
 * Joins parse and dump to the typed read and write, with a JSON tree in between.
 */
#include "core/protocol/json_records.h"

#include "core/protocol/json_coding.h"

namespace tidewell {

template <class Record>
std::string toJson(const Record& record) {
    json::Json document;
    json::write(document, record);
    return json::dump(document);
}

template <class Record>
Record fromJson(std::string_view text) {
    const json::Json document = json::parse(text);
    // Caught first so that a bare null reports valueNotFound; read would report typeMismatch.
    if (document.is_null())
        json::fail(CodingError::Kind::valueNotFound, "Expected a value but found null instead.");
    return json::read<Record>(document);
}

#define TIDEWELL_JSON_RECORD(Record)                    \
    template std::string toJson<Record>(const Record&); \
    template Record fromJson<Record>(std::string_view);
// The templates are defined only here, so a record type not in this list compiles elsewhere but
// fails to link.
TIDEWELL_JSON_RECORD(Endpoint)
TIDEWELL_JSON_RECORD(std::vector<Endpoint>)
TIDEWELL_JSON_RECORD(Snapshot)
TIDEWELL_JSON_RECORD(Screen)
TIDEWELL_JSON_RECORD(TalkChannel)
TIDEWELL_JSON_RECORD(KeyStroke)
TIDEWELL_JSON_RECORD(Shortcut)
TIDEWELL_JSON_RECORD(DesktopApp)
#undef TIDEWELL_JSON_RECORD

}  // namespace tidewell
