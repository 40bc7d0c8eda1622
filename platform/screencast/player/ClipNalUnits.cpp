/*
 * Converts H.264 and HEVC units between the form with start codes and the form with lengths, and
 * reads or extends the configuration record that goes with the latter. SplitAnnexB takes an
 * encoder's output apart; its units are then sorted into parameter sets, for the record, and the
 * rest, which LengthPrefixed packs for a packet. A unit's kind is told by its first byte alone,
 * through unitType. The functions share no state and report unusable input through their results.
 */
#include "player/ClipNalUnits.h"

#include <QtEndian>

namespace {

constexpr int h264Idr = 5;
constexpr int h264Sps = 7;
constexpr int h264Pps = 8;
constexpr int h264EndOfSequence = 10;
constexpr int hevcFirstRandomAccess = 16; // BLA, IDR and CRA pictures
constexpr int hevcLastRandomAccess = 21;
constexpr int hevcVps = 32;
constexpr int hevcSps = 33;
constexpr int hevcPps = 34;
constexpr int hevcEndOfSequence = 36;
// An avcC record counts its SPS in five bits.
constexpr int mostAvcSps = 31;
constexpr int mostAvcPps = 255;

// H.264 keeps the type in the low five bits (0x67 gives 7, an SPS), HEVC in the six bits after the
// first (0x40 gives 32, a VPS). An empty unit gives -1, which matches none of the types above.
// Every codec but HEVC is read as H.264.
int unitType(AVCodecID codec, const QByteArray& unit)
{
    if (unit.isEmpty())
        return -1;
    const auto header = uint8_t(unit[0]);
    return codec == AV_CODEC_ID_HEVC ? (header >> 1) & 0x3f : header & 0x1f;
}

// Reads exp-Golomb numbers from a unit, skipping the bytes that keep start
// codes out of its payload.
class BitReader {
public:
    BitReader(const QByteArray& unit, int firstByte)
        : m_unit(unit)
        , m_byte(firstByte)
    {
    }

    // Gives the bits of a byte from the highest down, and -1 past the end. On moving to a new
    // byte, a 3 after two zero bytes is stepped over: 00 00 03 01 is read as 00 00 01.
    int bit()
    {
        if (m_bit == 8) {
            m_bit = 0;
            ++m_byte;
            if (m_byte >= 2 && m_byte < m_unit.size() && m_unit[m_byte] == 3 && m_unit[m_byte - 1] == 0
                && m_unit[m_byte - 2] == 0)
                ++m_byte;
        }
        if (m_byte >= m_unit.size())
            return -1;
        return (uint8_t(m_unit[m_byte]) >> (7 - m_bit++)) & 1;
    }

    // -1 when the unit ends first.
    int unsignedGolomb()
    {
        int zeros = 0;
        for (int b = bit(); b == 0; b = bit()) {
            // Ids fit in a few bits; more zeros mean a broken unit.
            if (++zeros > 16)
                return -1;
        }
        // Starts from the 1 that ended the zeros, adds as many bits as there were zeros, then
        // takes one off. The bits 00101 have two zeros, so value goes 1, 10, 101, which is 5, and
        // the number is 4.
        int value = 1;
        for (int i = 0; i < zeros; ++i) {
            const int b = bit();
            if (b < 0)
                return -1;
            value = value << 1 | b;
        }
        return value - 1;
    }

private:
    const QByteArray& m_unit;
    int m_byte;
    int m_bit = 0;
};

// Reads the units of a configuration record one length-prefixed piece at a time.
class RecordReader {
public:
    RecordReader(const uint8_t* data, int size)
        : m_data(data)
        , m_size(size)
    {
    }
    // Looks ahead without moving. skip checks nothing itself, so callers ask here first.
    bool has(int bytes) const { return m_at + bytes <= m_size; }
    int byte() { return has(1) ? m_data[m_at++] : -1; }
    // Two bytes of length, highest first, then the unit: 00 04 and four bytes move the position on
    // by six. Null when the record ends inside either.
    std::optional<QByteArray> unit()
    {
        if (!has(2))
            return std::nullopt;
        const int length = qFromBigEndian<quint16>(m_data + m_at);
        m_at += 2;
        if (!has(length))
            return std::nullopt;
        QByteArray result(reinterpret_cast<const char*>(m_data + m_at), length);
        m_at += length;
        return result;
    }
    void skip(int bytes) { m_at += bytes; }
    int at() const { return m_at; }

private:
    const uint8_t* m_data;
    int m_size;
    int m_at = 0;
};

void appendUnit(QByteArray& record, const QByteArray& unit)
{
    uchar length[2];
    qToBigEndian<quint16>(quint16(unit.size()), length);
    record.append(reinterpret_cast<const char*>(length), 2);
    record.append(unit);
}

} // namespace

std::vector<QByteArray> screencast::player::SplitAnnexB(const uint8_t* data, int size)
{
    std::vector<QByteArray> units;
    // Stays -1 until the first start code, so bytes before it belong to no unit and data without
    // one gives an empty list.
    int unitStart = -1;
    int i = 0;
    const auto close = [&](int end) {
        // Zero bytes before a start code belong to the code, not to the unit.
        while (end > unitStart && data[end - 1] == 0)
            --end;
        if (end > unitStart)
            units.emplace_back(reinterpret_cast<const char*>(data + unitStart), end - unitStart);
    };
    while (i + 2 < size) {
        // Only 00 00 01 is looked for. A code of four bytes matches from its second zero, and
        // close trims the first off the unit before: after a first code, 67 42 00 00 00 01 68
        // gives 67 42 and 68.
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) {
            if (unitStart >= 0)
                close(i);
            i += 3;
            unitStart = i;
        } else {
            ++i;
        }
    }
    if (unitStart >= 0)
        close(size);
    return units;
}

bool screencast::player::IsParameterSet(AVCodecID codec, const QByteArray& unit)
{
    const int type = unitType(codec, unit);
    if (codec == AV_CODEC_ID_HEVC)
        return type == hevcVps || type == hevcSps || type == hevcPps;
    return type == h264Sps || type == h264Pps;
}

std::vector<QByteArray> screencast::player::ParameterSets(AVCodecID codec, const std::vector<QByteArray>& units)
{
    std::vector<QByteArray> sets;
    for (const QByteArray& unit : units) {
        if (IsParameterSet(codec, unit))
            sets.push_back(unit);
    }
    return sets;
}

screencast::player::H264ParameterSets screencast::player::FindH264ParameterSets(const std::vector<QByteArray>& units)
{
    H264ParameterSets sets;
    for (const QByteArray& unit : units) {
        const int type = unitType(AV_CODEC_ID_H264, unit);
        if (type == h264Sps && sets.sps.isEmpty())
            sets.sps = unit;
        else if (type == h264Pps && sets.pps.isEmpty())
            sets.pps = unit;
    }
    return sets;
}

// Walks from length to length until a unit of a wanted type turns up, so parameter sets or SEI may
// stand before the picture. With a lengthSize of 4, 00 00 00 05 65 is a unit of five bytes with
// type 5, an IDR picture.
bool screencast::player::BeginsSequence(AVCodecID codec, const uint8_t* data, int size, int lengthSize)
{
    int at = 0;
    while (at + lengthSize <= size) {
        quint32 length = 0;
        for (int i = 0; i < lengthSize; ++i)
            length = length << 8 | data[at + i];
        at += lengthSize;
        // Must come before the header is read: past this check the unit has at least one byte and
        // lies wholly in the packet, so the walk moves on and stays within size.
        if (length == 0 || length > quint32(size - at))
            return false;
        const int type = unitType(codec, QByteArray::fromRawData(reinterpret_cast<const char*>(data + at), 1));
        if (codec == AV_CODEC_ID_H264 && type == h264Idr)
            return true;
        if (codec == AV_CODEC_ID_HEVC && type >= hevcFirstRandomAccess && type <= hevcLastRandomAccess)
            return true;
        at += int(length);
    }
    return false;
}

QByteArray screencast::player::EndOfSequence(AVCodecID codec)
{
    // HEVC's header has two bytes: the type, then layer 0 and temporal id 0 (plus one).
    if (codec == AV_CODEC_ID_HEVC)
        return QByteArray { char(hevcEndOfSequence << 1), 1 };
    return QByteArray(1, char(h264EndOfSequence));
}

QByteArray screencast::player::LengthPrefixed(AVCodecID codec, const std::vector<QByteArray>& units, int lengthSize)
{
    QByteArray result;
    for (const QByteArray& unit : units) {
        if (IsParameterSet(codec, unit))
            continue;
        for (int shift = 8 * (lengthSize - 1); shift >= 0; shift -= 8)
            result.append(char((quint32(unit.size()) >> shift) & 0xff));
        result.append(unit);
    }
    return result;
}

std::optional<screencast::player::ClipConfigRecord> screencast::player::ParseConfigRecord(
    AVCodecID codec, const uint8_t* data, int size)
{
    // Both records begin with version 1; a stream with start codes begins with 0.
    constexpr int avcHeaderBytes = 5;
    constexpr int hevcHeaderBytes = 22;
    RecordReader reader(data, size);
    if (reader.byte() != 1)
        return std::nullopt;
    ClipConfigRecord record;
    if (codec == AV_CODEC_ID_H264) {
        if (!reader.has(avcHeaderBytes))
            return std::nullopt;
        // The low two bits hold the size less one, so 0xff gives 4 and the result is 1 to 4.
        record.lengthSize = (data[4] & 3) + 1;
        reader.skip(avcHeaderBytes - 1);
        // First the SPS list, then the PPS list. The SPS count shares its byte with three other
        // bits: 0xe1 means one SPS.
        for (int lists = 0; lists < 2; ++lists) {
            const int count = reader.byte();
            if (count < 0)
                return std::nullopt;
            for (int n = 0; n < (lists == 0 ? count & 0x1f : count); ++n) {
                std::optional<QByteArray> unit = reader.unit();
                if (!unit)
                    return std::nullopt;
                record.parameterSets.push_back(*unit);
            }
        }
        return record;
    }
    if (codec != AV_CODEC_ID_HEVC || !reader.has(hevcHeaderBytes))
        return std::nullopt;
    record.lengthSize = (data[21] & 3) + 1;
    reader.skip(hevcHeaderBytes - 1);
    const int arrays = reader.byte();
    for (int array = 0; array < arrays; ++array) {
        // The array's own type byte is passed over, since each unit's header tells its type.
        reader.byte();
        if (!reader.has(2))
            return std::nullopt;
        const int count = qFromBigEndian<quint16>(data + reader.at());
        reader.skip(2);
        for (int n = 0; n < count; ++n) {
            std::optional<QByteArray> unit = reader.unit();
            if (!unit)
                return std::nullopt;
            // SEI in the record tells of the encoder, not of the pictures.
            if (IsParameterSet(codec, *unit))
                record.parameterSets.push_back(*unit);
        }
    }
    return record;
}

int screencast::player::H264ParameterSetId(const QByteArray& unit)
{
    // An SPS names itself after profile, constraints and level; a PPS at once.
    const int type = unitType(AV_CODEC_ID_H264, unit);
    if (type != h264Sps && type != h264Pps)
        return -1;
    constexpr int spsIdByte = 4;
    constexpr int ppsIdByte = 1;
    // A PPS of 68 ce is read from ce, whose first bit is 1: no zeros, so the id is 0.
    BitReader reader(unit, type == h264Sps ? spsIdByte : ppsIdByte);
    return reader.unsignedGolomb();
}

QByteArray screencast::player::AvcRecordWith(const QByteArray& avcC, const QByteArray& sps, const QByteArray& pps)
{
    constexpr int spsCountByte = 5;
    const auto* data = reinterpret_cast<const uint8_t*>(avcC.constData());
    RecordReader reader(data, avcC.size());
    if (reader.byte() != 1 || !reader.has(spsCountByte))
        return QByteArray();
    reader.skip(spsCountByte - 1);
    // These five bytes carry profile, level and length size over unchanged, so the units of the
    // added pictures must use the record's length size.
    QByteArray record = avcC.left(spsCountByte);
    // Rebuilds one list with the added unit at its end. An id already in use fails, because a
    // second set with that id would take the place of the one the copied pictures need. record
    // grows only once the whole list is good. mostUnits also tells the lists apart: one SPS
    // becomes 0xe2, the new count with the upper three bits set, while a PPS count is a plain
    // byte.
    const auto copyList = [&](int count, const QByteArray& added, int mostUnits) {
        QByteArray list;
        for (int n = 0; n < count; ++n) {
            std::optional<QByteArray> unit = reader.unit();
            if (!unit || H264ParameterSetId(*unit) == H264ParameterSetId(added))
                return false;
            appendUnit(list, *unit);
        }
        if (count + 1 > mostUnits || H264ParameterSetId(added) < 0)
            return false;
        appendUnit(list, added);
        record.append(char((count + 1) | (mostUnits == mostAvcSps ? 0xe0 : 0)));
        record.append(list);
        return true;
    };
    const int spsCount = reader.byte();
    if (spsCount < 0 || !copyList(spsCount & 0x1f, sps, mostAvcSps))
        return QByteArray();
    // Must follow the SPS list: both lists come from the same reader, which only now stands on the
    // PPS count.
    const int ppsCount = reader.byte();
    if (ppsCount < 0 || !copyList(ppsCount, pps, mostAvcPps))
        return QByteArray();
    // The high profiles' chroma format and bit depths follow as they were.
    record.append(avcC.mid(reader.at()));
    return record;
}
