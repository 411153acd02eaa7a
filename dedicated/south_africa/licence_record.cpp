#include "dedicated/south_africa/licence_record.h"

#include "dedicated/south_africa/compact_json.h"

#include <algorithm>
#include <vector>

namespace korvanto {
namespace sftv {

namespace {

constexpr unsigned char kTextEnd = 0xE0;
constexpr unsigned char kGroupEnd = 0xE1;
constexpr unsigned char kIdNumberEnd = 0x02;
constexpr size_t kGroupCapacity = 4;

constexpr unsigned kAbsentNibble = 0xA;
constexpr size_t kMaxIssueDateNibbles = 32;
constexpr size_t kDateLength = 8;
constexpr size_t kTwoNibbles = 2;

bool IsTextEnd(unsigned char b) { return b == kTextEnd; }
bool IsDelimiter(unsigned char b) { return b == kTextEnd || b == kGroupEnd; }
bool IsIdNumberEnd(unsigned char b) { return b == kIdNumberEnd; }

struct LicenceFields {
    std::vector<std::string> vehicleCodes;
    std::vector<std::string> vehicleRestrictions;
    std::vector<std::string> issueDates;
    std::string surname;
    std::string initials;
    std::string professionalDrivingPermitCodes;
    std::string idIssuedCountry;
    std::string licenseIssuedCountry;
    std::string licenseNumber;
    std::string idNumber;
    std::string idNumberType;
    std::string driverRestrictionCodes;
    std::string professionalDrivingPermitExpiryDate;
    std::string licenseIssueNumber;
    std::string birthDate;
    std::string licenseValidityFrom;
    std::string licenseValidityTo;
    std::string gender;
};

// Section 1: delimited texts, read byte by byte.
class ByteReader {
public:
    ByteReader(const std::string& bytes, size_t start) : bytes(bytes), pos(std::min(start, bytes.size())) {}

    bool AtEnd() const { return pos >= bytes.size(); }
    size_t Position() const { return pos; }
    unsigned char Current() const { return static_cast<unsigned char>(bytes[pos]); }
    unsigned char Take() { return static_cast<unsigned char>(bytes[pos++]); }
    void Skip() {
        if (!AtEnd()) ++pos;
    }

    template <class Predicate>
    void SkipWhile(Predicate matches) {
        while (!AtEnd() && matches(Current())) ++pos;
    }

    // The bytes before the first stop byte, which stays unread.
    template <class Predicate>
    std::string ReadUpTo(Predicate isStop) {
        const size_t begin = pos;
        while (!AtEnd() && !isStop(Current())) ++pos;
        return bytes.substr(begin, pos - begin);
    }

    // The current byte whatever it is, then the bytes up to the stop byte.
    template <class Predicate>
    std::string ReadFirstThenUpTo(Predicate isStop) {
        if (AtEnd()) return {};
        const size_t begin = pos++;
        ReadUpTo(isStop);
        return bytes.substr(begin, pos - begin);
    }

    // Up to four texts, each closed by 0xE0; 0xE1 ends the group unread.
    std::vector<std::string> ReadGroup() {
        std::vector<std::string> group;
        std::string current;
        while (!AtEnd() && Current() != kGroupEnd) {
            const unsigned char b = Take();
            if (b != kTextEnd) {
                current += static_cast<char>(b);
                continue;
            }
            if (current.empty()) continue;
            group.push_back(current);
            current.clear();
            if (group.size() == kGroupCapacity) break;
        }
        if (!current.empty()) group.push_back(current);
        return group;
    }

private:
    const std::string& bytes;
    size_t pos;
};

// Section 2: digits packed two to a byte, high nibble first.
class NibbleReader {
public:
    NibbleReader(const std::string& bytes, size_t startByte)
        : bytes(bytes), index(2 * std::min(startByte, bytes.size())), end(2 * bytes.size()) {}

    bool AtEnd() const { return index >= end; }
    unsigned Current() const {
        const auto b = static_cast<unsigned char>(bytes[index / 2]);
        return index % 2 == 0 ? b >> 4 : b & 0x0Fu;
    }
    bool AtAbsent() const { return !AtEnd() && Current() == kAbsentNibble; }
    void Skip() { ++index; }
    std::string TakeText() {
        std::string text = std::to_string(Current());
        ++index;
        return text;
    }

    std::string ReadText(size_t count) {
        std::string text;
        for (size_t i = 0; i < count && !AtEnd(); ++i) text += TakeText();
        return text;
    }

    std::string ReadUntilAbsent(size_t maxCount) {
        std::string text;
        for (size_t i = 0; i < maxCount && !AtEnd() && !AtAbsent(); ++i) text += TakeText();
        return text;
    }

    void SkipAbsent() {
        while (AtAbsent()) Skip();
    }

private:
    const std::string& bytes;
    size_t index;
    size_t end;
};

void ReadPersonalSection(ByteReader& reader, LicenceFields& fields) {
    fields.vehicleCodes = reader.ReadGroup();
    reader.SkipWhile(IsDelimiter);
    // A surname may hold 0xE1; only 0xE0 ends it.
    fields.surname = reader.ReadFirstThenUpTo(IsTextEnd);
    reader.SkipWhile(IsTextEnd);
    fields.initials = reader.ReadUpTo(IsDelimiter);
    reader.SkipWhile(IsTextEnd);
    fields.professionalDrivingPermitCodes = reader.ReadUpTo(IsDelimiter);
    reader.SkipWhile(IsDelimiter);
    fields.idIssuedCountry = reader.ReadFirstThenUpTo(IsTextEnd);
    reader.Skip();
    fields.licenseIssuedCountry = reader.ReadUpTo(IsTextEnd);
    fields.vehicleRestrictions = reader.ReadGroup();
    reader.SkipWhile(IsDelimiter);
    fields.licenseNumber = reader.ReadFirstThenUpTo(IsTextEnd);
    reader.SkipWhile(IsTextEnd);
    fields.idNumber = reader.ReadUpTo(IsIdNumberEnd);
    if (!reader.AtEnd()) {
        const unsigned char type = reader.Take();
        fields.idNumberType = std::to_string((type >> 4) * 10 + (type & 0x0F));
    }
}

// Dates of eight digits; a nibble text of two digits throws the count off,
// and such a date is never completed.
std::vector<std::string> ReadIssueDates(NibbleReader& nibbles) {
    std::vector<std::string> dates;
    std::string current;
    for (size_t i = 0; i < kMaxIssueDateNibbles && !nibbles.AtEnd() && !nibbles.AtAbsent(); ++i) {
        current += nibbles.TakeText();
        if (current.size() == kDateLength) {
            dates.push_back(current);
            current.clear();
        }
    }
    nibbles.SkipAbsent();
    return dates;
}

// An absent date is a single 0xA nibble.
std::string ReadOptionalDate(NibbleReader& nibbles) {
    if (nibbles.AtAbsent()) {
        nibbles.Skip();
        return {};
    }
    return nibbles.ReadText(kDateLength);
}

void ReadDateSection(NibbleReader& nibbles, LicenceFields& fields) {
    fields.issueDates = ReadIssueDates(nibbles);
    fields.driverRestrictionCodes = nibbles.ReadText(kTwoNibbles);
    fields.professionalDrivingPermitExpiryDate = nibbles.ReadUntilAbsent(kDateLength);
    nibbles.SkipAbsent();
    fields.licenseIssueNumber = nibbles.ReadText(kTwoNibbles);
    fields.birthDate = ReadOptionalDate(nibbles);
    fields.licenseValidityFrom = ReadOptionalDate(nibbles);
    fields.licenseValidityTo = ReadOptionalDate(nibbles);
    fields.gender = nibbles.ReadText(kTwoNibbles);
}

// One element per licence code that has a code, a restriction and a date.
Json::Value VehicleLicences(const LicenceFields& fields) {
    const size_t count = std::min({fields.vehicleCodes.size(), fields.vehicleRestrictions.size(),
                                   fields.issueDates.size()});
    Json::Value licences(Json::arrayValue);
    for (size_t k = 0; k < count; ++k) {
        Json::Value licence(Json::objectValue);
        licence["licenseCodeIssuedDate"] = fields.issueDates[k];
        licence["vehicleCode"] = fields.vehicleCodes[k];
        licence["vehicleRestriction"] = fields.vehicleRestrictions[k];
        licences.append(licence);
    }
    return licences;
}

Json::Value RecordJson(const LicenceFields& fields) {
    Json::Value record(Json::objectValue);
    record["birthDate"] = fields.birthDate;
    record["driverRestrictionCodes"] = fields.driverRestrictionCodes;
    record["gender"] = fields.gender;
    record["idIssuedCountry"] = fields.idIssuedCountry;
    record["idNumber"] = fields.idNumber;
    record["idNumberType"] = fields.idNumberType;
    record["initials"] = fields.initials;
    record["licenseIssueNumber"] = fields.licenseIssueNumber;
    record["licenseIssuedCountry"] = fields.licenseIssuedCountry;
    record["licenseNumber"] = fields.licenseNumber;
    record["licenseValidityFrom"] = fields.licenseValidityFrom;
    record["licenseValidityTo"] = fields.licenseValidityTo;
    record["professionalDrivingPermitCodes"] = fields.professionalDrivingPermitCodes;
    record["professionalDrivingPermitExpiryDate"] = fields.professionalDrivingPermitExpiryDate;
    record["surname"] = fields.surname;
    Json::Value licences = VehicleLicences(fields);
    if (!licences.empty()) record["vehicleLicense"] = licences;
    return record;
}

}  // namespace

std::string ParseSaLicenceRecord(const std::string& bytes, size_t start) {
    LicenceFields fields;
    ByteReader reader(bytes, start);
    ReadPersonalSection(reader, fields);
    NibbleReader nibbles(bytes, reader.Position());
    ReadDateSection(nibbles, fields);
    return WriteCompactJson(RecordJson(fields));
}

}  // namespace sftv
}  // namespace korvanto
