/*
 * Shrinks the mfra index at the end of a file in place. The mfro box in the last 16 bytes tells
 * where mfra begins; its boxes are then copied in order, with entries dropped from the tfra boxes
 * of the tracks in question. Sizes are patched last, and the file is written only after the whole
 * index was parsed, so a malformed one leaves it untouched.
 */
#include "output/KeyFragmentIndex.h"

#include "Log.h"

#include <QFile>
#include <QtEndian>

namespace {

constexpr int boxHeaderSize = 8;
// mfro: header, version and flags, the size of the whole mfra.
constexpr int mfroSize = 16;
// tfra before its entries: header, version and flags, track, field lengths, entry count.
constexpr int tfraHeadSize = 24;

uint32_t be32(const QByteArray& bytes, int at)
{
    return qFromBigEndian<quint32>(bytes.constData() + at);
}

void putBe32(QByteArray& bytes, int at, uint32_t value)
{
    qToBigEndian(quint32(value), bytes.data() + at);
}

bool isBox(const QByteArray& bytes, int at, const char* type)
{
    return bytes.mid(at + 4, 4) == QByteArray::fromRawData(type, 4);
}

// The tfra box with only the entries whose moof offset is in kept; the box as
// it was when it is not well formed.
QByteArray filteredTfra(const QByteArray& box, const std::set<int64_t>& kept)
{
    if (box.size() < tfraHeadSize)
        return box;
    const bool wide = box.at(8) == 1;
    const uint32_t lengths = be32(box, 16);
    // Each of the three numbers has a 2-bit length stored as bytes minus one, hence the 3: with
    // all of them 0, an entry takes 8 + 3 = 11 bytes, or 16 + 3 = 19 when wide.
    const int numbersSize = int(((lengths >> 4) & 3) + ((lengths >> 2) & 3) + (lengths & 3)) + 3;
    const int entrySize = (wide ? 16 : 8) + numbersSize;
    const uint32_t count = be32(box, 20);
    // Dividing the room that is left, rather than multiplying count, cannot overflow, and it
    // bounds every read in the loop below.
    if (count > uint32_t((box.size() - tfraHeadSize) / entrySize))
        return box;
    QByteArray filtered = box.left(tfraHeadSize);
    uint32_t keptCount = 0;
    for (uint32_t index = 0; index < count; ++index) {
        const int at = tfraHeadSize + int(index) * entrySize;
        const int64_t moofOffset
            = wide ? int64_t(qFromBigEndian<quint64>(box.constData() + at + 8)) : int64_t(be32(box, at + 4));
        if (kept.count(moofOffset) == 0)
            continue;
        filtered += box.mid(at, entrySize);
        ++keptCount;
    }
    // The copied head still holds the size and count from before the filtering.
    putBe32(filtered, 0, uint32_t(filtered.size()));
    putBe32(filtered, 20, keptCount);
    return filtered;
}

} // namespace

qint64 screencast::keepKeyFragmentsInIndex(const QString& path, const KeyFragments& keyFragments)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || file.size() < mfroSize) {
        Log("Screencast", 2, "the seek index of %s cannot be read: %s", qUtf8Printable(path),
            qUtf8Printable(file.errorString()));
        return -1;
    }
    const qint64 fileSize = file.size();
    file.seek(fileSize - mfroSize);
    const QByteArray mfro = file.read(mfroSize);
    if (mfro.size() != mfroSize || !isBox(mfro, 0, "mfro") || be32(mfro, 0) != uint32_t(mfroSize))
        return -1;
    const qint64 mfraSize = be32(mfro, 12);
    if (mfraSize < boxHeaderSize + mfroSize || mfraSize > fileSize)
        return -1;
    const qint64 mfraAt = fileSize - mfraSize;
    file.seek(mfraAt);
    const QByteArray mfra = file.read(mfraSize);
    if (mfra.size() != mfraSize || !isBox(mfra, 0, "mfra") || be32(mfra, 0) != uint32_t(mfraSize))
        return -1;

    QByteArray rewritten = mfra.left(boxHeaderSize);
    for (int at = boxHeaderSize; at < mfra.size() - mfroSize;) {
        const uint32_t size = be32(mfra, at);
        // A size of 0 would keep the loop in place for good; the upper bound keeps a box from
        // reaching into the closing mfro.
        if (size < uint32_t(boxHeaderSize) || size > uint32_t(mfra.size() - mfroSize - at))
            return -1;
        const QByteArray box = mfra.mid(at, int(size));
        const auto keys = box.size() >= tfraHeadSize && isBox(box, 0, "tfra") ? keyFragments.find(be32(box, 12))
                                                                              : keyFragments.end();
        rewritten += keys == keyFragments.end() ? box : filteredTfra(box, keys->second);
        at += int(size);
    }
    QByteArray newMfro = mfro;
    // The mfro is not appended yet, so its 16 bytes are added here; the mfra header below then
    // gets the same total.
    putBe32(newMfro, 12, uint32_t(rewritten.size() + mfroSize));
    rewritten += newMfro;
    putBe32(rewritten, 0, uint32_t(rewritten.size()));

    file.seek(mfraAt);
    // Filtering never makes the index longer, so the write stays within the old one and resize
    // cuts off the rest. The mfro must end the file to be found again.
    if (file.write(rewritten) != rewritten.size() || !file.resize(mfraAt + rewritten.size())) {
        Log("Screencast", 2, "the seek index of %s cannot be rewritten: %s", qUtf8Printable(path),
            qUtf8Printable(file.errorString()));
        return -1;
    }
    return mfraAt + rewritten.size();
}
