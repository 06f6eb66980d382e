#include "instrument/MeasRecord.h"

#include "platform/AnsiCodec.h"
#include "platform/NumText.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <atomic>
#include <limits>
#include <mutex>
#include <new>
#include <type_traits>

namespace {

const QString NotANumber = QStringLiteral("--");


// Where the text of an entry not yet written comes from.
constexpr std::int32_t TextEntry = -1;   // already in `texts`
constexpr std::int32_t NumberEntry = -2; // the text of its value

struct Source {
    std::uint32_t start = 0;
    std::int32_t length = TextEntry; // >= 0: bytes of the pending bytes()
};

bool IsAscii(const char* data, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i)
        if (static_cast<unsigned char>(data[i]) >= 0x80)
            return false;
    return true;
}

double ValueOfText(const QString& text)
{
    return text.isEmpty() ? 0 : NumText::Val(text);
}


// The value of a text that is a plain decimal and nothing else (a sign, at
// most 15 digits with at most one point among them), as NumText::Val reads
// it: the digits make a whole number below 2^53 and the point a division by
// an exact power of ten, whose one rounding gives the double nearest the
// decimal. False for any other text.
bool PlainDecimal(const char* p, qsizetype size, double& value, int& decimals)
{
    const char* const end = p + size;
    bool negative = false;
    if (p != end && (*p == '-' || *p == '+'))
        negative = *p++ == '-';
    std::uint64_t m = 0;
    int digits = 0;
    const char* point = nullptr;
    for (; p != end; ++p) {
        const unsigned d = unsigned(static_cast<unsigned char>(*p)) - unsigned('0');
        if (d < 10) {
            m = m * 10 + d;
            ++digits;
        } else if (*p == '.' && !point) {
            point = p;
        } else {
            return false;
        }
    }
    if (digits == 0 || digits > 15)
        return false;
    decimals = point ? int(end - point - 1) : 0;
    const double v = IvPointTable::PlainValue(m, decimals);
    value = negative && m != 0 ? -v : v;
    return true;
}

// The value of a text given as its bytes; `decimals` as plainDecimals()
// counts them for this text alone (-1: no such plain decimal).
double ValOfBytes(const char* data, qsizetype size, int& decimals)
{
    decimals = 0;
    if (size == 0)
        return 0;
    if (double v = 0; PlainDecimal(data, size, v, decimals)) {
        if (v < 0)
            decimals = -1;
        return v;
    }
    decimals = -1;
    return IsAscii(data, size) ? NumText::ValAscii(data, size)
                               : NumText::Val(AnsiCodec::decodeKeepingBytes(data, size));
}

// The tables of a curve's entries (their values, or where their texts come
// from), 2.9 kB each, are kept for the next table when freed instead of
// going back to the allocator: a load makes and frees two per measurement
// by the thousand, and each such large request of the allocator first
// merges every small block freed meanwhile, which the field texts of the
// next records would have taken as they were.
class TablePool {
  public:
    static constexpr std::size_t Bytes = sizeof(std::array<std::array<double, 3>, IvPointTable::Rows>);
    // Each thread keeps some tables of its own, so that the threads of a
    // load do not queue for the shared ones: a thread frees a run of
    // records and makes the next at once.
    static void* take()
    {
        if (!ThreadTables::gone) {
            ThreadTables& own = threadTables();
            if (own.count > 0)
                return own.kept[std::size_t(--own.count)];
        }
        TablePool& p = pool();
        {
            const std::lock_guard<std::mutex> hold(p.mutex);
            if (!p.kept.empty()) {
                void* table = p.kept.back();
                p.kept.pop_back();
                return table;
            }
        }
        return ::operator new(Bytes);
    }
    static void give(void* table) noexcept
    {
        if (!ThreadTables::gone) {
            ThreadTables& own = threadTables();
            if (own.count < int(own.kept.size())) {
                own.kept[std::size_t(own.count++)] = table;
                return;
            }
        }
        giveShared(table);
    }

  private:
    // Enough for the two views a load makes anew (some 6 MB at most).
    static constexpr std::size_t MostKept = 2048;
    TablePool() { kept.reserve(MostKept); }
    // Never destroyed: records held by the program's globals give their
    // tables back as the program ends.
    static TablePool& pool()
    {
        static TablePool* const p = new TablePool;
        return *p;
    }
    static void giveShared(void* table) noexcept
    {
        TablePool& p = pool();
        {
            const std::lock_guard<std::mutex> hold(p.mutex);
            if (p.kept.size() < MostKept) {
                p.kept.push_back(table);
                return;
            }
        }
        ::operator delete(table);
    }
    // A thread's own tables: those of a run of records and some.
    struct ThreadTables {
        std::array<void*, 64> kept{};
        int count = 0;
        // Set as the thread ends: tables freed after (by the program's
        // globals, as it ends) go to the shared ones.
        static inline thread_local bool gone = false;
        ~ThreadTables()
        {
            gone = true;
            while (count > 0)
                giveShared(kept[std::size_t(--count)]);
        }
    };
    static ThreadTables& threadTables()
    {
        thread_local ThreadTables own;
        return own;
    }
    std::mutex mutex;
    std::vector<void*> kept;
};

template <class Table>
struct PooledDelete {
    void operator()(Table* table) const noexcept
    {
        static_assert(std::is_trivially_destructible_v<Table>);
        table->~Table();
        TablePool::give(table);
    }
};
template <class Table>
using PooledTable = std::unique_ptr<Table, PooledDelete<Table>>;

// A table from the pool, its entries value-initialized or (`forOverwrite`)
// left for the caller to write: a table of plain entries begins its life
// in the room it is given, unwritten.
template <class Table>
PooledTable<Table> MakeTable(bool forOverwrite = false)
{
    static_assert(sizeof(Table) == TablePool::Bytes && alignof(Table) <= alignof(std::max_align_t));
    static_assert(std::is_trivially_copyable_v<Table> && std::is_aggregate_v<Table>);
    void* room = TablePool::take();
    if (!forOverwrite)
        return PooledTable<Table>(new (room) Table());
    // An array of bytes begun there begins the table's life with it.
    return PooledTable<Table>(std::launder(reinterpret_cast<Table*>(new (room) unsigned char[sizeof(Table)])));
}

} // namespace

// Entries whose texts are written on the first read: slices of a file's
// bytes and computed numbers. A computed curve has no table of entries:
// its rows 0 to 119 are all numbers, and only its last row is told apart.
struct IvPointTable::Pending {
    using Entries = std::array<std::array<Source, 3>, Rows>;
    // The bytes the entries are places in: the span of a file's bytes that
    // holds them, copied into a pooled table where it fits one (a file's
    // points do), else the file's bytes themselves.
    std::shared_ptr<const char> span;
    QByteArray source;
    const char* bytes() const { return span ? span.get() : source.constData(); }
    PooledTable<Entries> entries; // none: rows 0 to 119 numbers, row 120 `last`
    std::array<Source, 3> last;

    Source entry(std::size_t k, std::size_t c) const
    {
        if (entries)
            return (*entries)[k][c];
        return k < ComputedRows ? Source{0, NumberEntry} : last[c];
    }
    // Entry (k, c) becomes a number.
    void setNumber(std::size_t k, std::size_t c)
    {
        if (entries)
            (*entries)[k][c].length = NumberEntry;
        else if (k >= ComputedRows)
            last[c].length = NumberEntry;
    }
};

struct IvPointTable::Block {
    using Texts = std::array<Row, Rows>;
    Block() = default;
    explicit Block(std::unique_ptr<Texts> texts) : texts(std::move(texts)) {}
    // The texts. A block of plain texts has them from the start. A block
    // with pending entries makes them only when it must hold a text that
    // is not pending (then before anyone reads it: `textsAtStart`) or when
    // its texts are first read: most computed or loaded curves are only
    // ever read as numbers, and 363 empty texts are 8.7 kB to make, clear
    // and free per curve.
    std::unique_ptr<Texts> texts;
    bool textsAtStart = false;
    std::unique_ptr<Pending> pending;
    std::once_flag written;
    bool written_ = false; // set once the pending texts are written
    // The value of every entry (NaN for a "--" number). A block with pending
    // entries has them from the start; one of plain texts makes them on the
    // first value(): a measured curve is read by both corrections and by the
    // totals.
    PooledTable<Values> values;
    std::once_flag valued;
    // Set once the once-flag's work is done: the totals read every value
    // of every ticked curve at each tick, and a flag looked at costs far
    // less than a call that finds the work done.
    std::atomic<bool> valuedDone{false};
    // Columns whose numbers are kept as computed (see FromNumbers). A
    // column is cut to 15 digits where it stands when it is first read:
    // the totals read a corrected view's voltages again at every tick, and
    // its powers mostly never.
    unsigned unrounded = 0;
    // plainDecimals() of each column, as far as the block knows (-1: not
    // known to be plain).
    std::array<std::int8_t, 3> decimals{-1, -1, -1};
    std::atomic<unsigned> cutColumns{0}; // those cut
    std::mutex cutting;
    void cut(unsigned columns)
    {
        columns &= unrounded;
        if ((cutColumns.load(std::memory_order_acquire) & columns) == columns)
            return;
        const std::lock_guard<std::mutex> hold(cutting);
        const unsigned done = cutColumns.load(std::memory_order_relaxed);
        for (std::size_t c = 0; c < 3; ++c)
            if ((columns >> c & 1u) != 0 && (done >> c & 1u) == 0)
                for (std::size_t k = 0; k < Rows; ++k)
                    if (pending->entry(k, c).length == NumberEntry && std::isfinite((*values)[k][c]))
                        (*values)[k][c] = NumText::StrValue((*values)[k][c]);
        cutColumns.store(done | columns, std::memory_order_release);
    }
};

namespace {

// The texts of a block being made or changed by its only holder.
using TextRows = std::array<IvPointTable::Row, IvPointTable::Rows>;
IvPointTable::Row* OwnTexts(std::unique_ptr<TextRows>& texts, bool& atStart)
{
    if (!texts)
        texts = std::make_unique<TextRows>();
    atStart = true;
    return texts->data();
}

bool IsBlankText(const QString& text)
{
    for (QChar c : text)
        if (!c.isSpace())
            return false;
    return true;
}

// Whether bytes of code page 932 are blank and a number as a whole, as
// their decoded text would be.
void JudgeBytes(const char* data, qsizetype size, bool& blank, bool& numeric)
{
    if (!IsAscii(data, size)) {
        const QString text = AnsiCodec::decodeKeepingBytes(data, size);
        blank = IsBlankText(text);
        numeric = NumText::IsNumeric(text);
        return;
    }
    blank = true;
    for (qsizetype i = 0; i < size && blank; ++i)
        blank = data[i] == ' ' || (data[i] >= '\t' && data[i] <= '\r');
    numeric = !blank && NumText::IsNumericAscii(data, size);
}

} // namespace

IvPointTable IvPointTable::FromNumbers(const Numbers& numbers, const IvPointTable& lastRowOf, unsigned unrounded)
{
    IvPointTable out;
    Block& b = out.computedBlock();
    b.unrounded = out.unrounded_ = unrounded & 7u;
    // The last row without writing the other pending texts of `lastRowOf`:
    // its own entries are copied as they stand.
    constexpr std::size_t last = ComputedRows;
    if (const Block* from = lastRowOf.block_.get(); from && from->pending) {
        b.pending->span = from->pending->span;
        b.pending->source = from->pending->source;
        (*b.values)[last] = (*from->values)[last];
        for (std::size_t c = 0; c < 3; ++c) {
            b.pending->last[c] = from->pending->entry(last, c);
            if (b.pending->last[c].length == TextEntry && from->textsAtStart && !(*from->texts)[last][c].isEmpty())
                OwnTexts(b.texts, b.textsAtStart)[last][c] = (*from->texts)[last][c];
        }
    } else {
        const Row& row = (*lastRowOf.readable().texts)[last];
        if (row != Row())
            OwnTexts(b.texts, b.textsAtStart)[last] = row;
        for (std::size_t c = 0; c < 3; ++c)
            (*b.values)[last][c] = ValueOfText(row[c]);
    }
    std::copy(numbers.begin(), numbers.end(), b.values->begin());
    return out;
}

IvPointTable IvPointTable::FromBytes(const QByteArray& source, const Slices& slices, const KnownValues* known)
{
    IvPointTable out;
    Block& b = out.bytesBlock();
    Pending::Entries& entries = *b.pending->entries;
    Values& values = *b.values;
    const char* const data = source.constData();
    const qsizetype size = source.size();
    // The span of the texts, kept alone below when it fits a pooled table,
    // so that a record holds neither the file's other bytes nor a large
    // block of the allocator's.
    qsizetype from = size;
    qsizetype to = 0;
    b.decimals = {0, 0, 0};
    for (std::size_t k = 0; k < Rows; ++k)
        for (std::size_t c = 0; c < 3; ++c) {
            const TextSlice& s = slices[k][c];
            if (s.length <= 0 || s.start < 0 || s.start > size - s.length) {
                entries[k][c] = Source(); // an empty text
                values[k][c] = 0;
                continue;
            }
            const char* bytes = data + s.start;
            int decimals = 0;
            if (const KnownValue* v = known ? &(*known)[k][c] : nullptr; v && v->decimals >= 0) {
                values[k][c] = v->value;
                decimals = v->decimals;
            } else {
                values[k][c] = ValOfBytes(bytes, s.length, decimals);
            }
            if (b.decimals[c] >= 0)
                b.decimals[c] = decimals < 0 ? std::int8_t(-1) : std::max(b.decimals[c], std::int8_t(decimals));
            from = std::min(from, s.start);
            to = std::max(to, s.start + s.length);
            if (s.start <= std::numeric_limits<std::uint32_t>::max() &&
                s.length <= std::numeric_limits<std::int32_t>::max()) {
                entries[k][c] = {std::uint32_t(s.start), std::int32_t(s.length)};
            } else {
                entries[k][c] = Source();
                OwnTexts(b.texts, b.textsAtStart)[k][c] = AnsiCodec::decodeKeepingBytes(bytes, s.length);
            }
        }
    if (from < to && to - from <= qsizetype(TablePool::Bytes)) {
        auto* span = static_cast<char*>(TablePool::take());
        std::memcpy(span, data + from, std::size_t(to - from));
        b.pending->span =
            std::shared_ptr<const char>(span, [](const char* p) { TablePool::give(const_cast<char*>(p)); });
        for (auto& row : entries)
            for (Source& e : row)
                if (e.length >= 0)
                    e.start -= std::uint32_t(from);
    } else if (from < to) {
        b.pending->source = source;
    }
    return out;
}

void IvPointTable::SetComputed(std::size_t k, int column, double number)
{
    Block& b = pendingBlock();
    const auto c = std::size_t(column);
    b.pending->setNumber(k, c);
    if (b.texts)
        (*b.texts)[k][c] = QString();
    // A value already cut reads the same when cut again.
    (*b.values)[k][c] = number;
    if (number != 0)
        b.decimals[c] = -1;
}

void IvPointTable::SetComputedColumn(int column, const std::array<double, ComputedRows>& numbers)
{
    Block& b = pendingBlock();
    const auto c = std::size_t(column);
    for (std::size_t k = 0; k < ComputedRows; ++k) {
        b.pending->setNumber(k, c);
        if (b.texts)
            (*b.texts)[k][c] = QString();
        (*b.values)[k][c] = numbers[k];
    }
    b.decimals[c] = -1;
    b.unrounded |= 1u << c;
    unrounded_ = b.unrounded;
}

IvPointTable::Block& IvPointTable::pendingBlock()
{
    // Only a block nobody else holds and nobody has read texts or cut
    // values from can take more pending entries; any other is first turned
    // into one with a table of entries.
    if (block_ && block_.use_count() == 1 && block_->pending && !block_->written_ &&
        block_->cutColumns.load(std::memory_order_relaxed) == 0) {
        Pending& p = *block_->pending;
        if (!p.entries) {
            auto table = MakeTable<Pending::Entries>(true);
            for (std::size_t k = 0; k < Rows; ++k)
                for (std::size_t c = 0; c < 3; ++c)
                    (*table)[k][c] = p.entry(k, c);
            p.entries = std::move(table);
        }
        return *block_;
    }
    auto own = std::make_shared<Block>();
    own->pending = std::make_unique<Pending>();
    own->pending->entries = MakeTable<Pending::Entries>();
    own->values = MakeTable<Values>(true);
    if (block_) {
        own->texts = std::make_unique<Block::Texts>(*readable().texts);
        own->textsAtStart = true;
        for (std::size_t k = 0; k < Rows; ++k)
            for (std::size_t c = 0; c < 3; ++c)
                (*own->values)[k][c] = ValueOfText((*own->texts)[k][c]);
    } else {
        for (auto& row : *own->values)
            row.fill(0);
    }
    block_ = std::move(own);
    values_ = block_->values.get();
    unrounded_ = 0;
    return *block_;
}

IvPointTable::Block& IvPointTable::bytesBlock()
{
    // A table of entries and values that the caller writes whole, every
    // entry once.
    auto own = std::make_shared<Block>();
    own->pending = std::make_unique<Pending>();
    own->pending->entries = MakeTable<Pending::Entries>(true);
    own->values = MakeTable<Values>(true);
    block_ = std::move(own);
    values_ = block_->values.get();
    unrounded_ = 0;
    return *block_;
}

IvPointTable::Block& IvPointTable::computedBlock()
{
    // Rows 0 to 119 are all numbers: no table of entries, and values that
    // the caller writes whole.
    auto own = std::make_shared<Block>();
    own->pending = std::make_unique<Pending>();
    own->values = MakeTable<Values>(true);
    block_ = std::move(own);
    values_ = block_->values.get();
    unrounded_ = 0;
    return *block_;
}

const IvPointTable::Block& IvPointTable::readable() const
{
    static const Block none(std::make_unique<Block::Texts>());
    if (!block_)
        return none;
    Block& b = *block_;
    if (b.pending)
        std::call_once(b.written, [&b] {
            b.cut(7u);
            if (!b.texts)
                b.texts = std::make_unique<Block::Texts>();
            Block::Texts& texts = *b.texts;
            for (std::size_t k = 0; k < Rows; ++k)
                for (std::size_t c = 0; c < 3; ++c) {
                    const Source s = b.pending->entry(k, c);
                    if (s.length >= 0)
                        texts[k][c] = AnsiCodec::decodeKeepingBytes(b.pending->bytes() + s.start,
                                                                    s.length);
                    else if (s.length == NumberEntry)
                        texts[k][c] =
                            std::isfinite((*b.values)[k][c]) ? NumText::Str((*b.values)[k][c]) : NotANumber;
                }
            b.written_ = true;
        });
    return b;
}

IvPointTable::Block& IvPointTable::writable()
{
    // A block that is shared, or that keeps pending entries or values beside
    // its texts, is replaced by one of plain texts before anything is
    // changed.
    if (!block_) {
        block_ = std::make_shared<Block>();
        block_->texts = std::make_unique<Block::Texts>();
    } else if (block_.use_count() > 1 || block_->pending || block_->values) {
        auto own = std::make_shared<Block>();
        own->texts = std::make_unique<Block::Texts>(*readable().texts);
        block_ = std::move(own);
        values_ = nullptr;
        unrounded_ = 0;
    }
    return *block_;
}

const IvPointTable::Row* IvPointTable::readableRows() const
{
    return readable().texts->data();
}

IvPointTable::Row* IvPointTable::writableRows()
{
    return writable().texts->data();
}

double IvPointTable::valueOfText(std::size_t k, int column) const
{
    if (!block_)
        return 0;
    Block& b = *block_;
    const auto c = std::size_t(column);
    if (b.pending) {
        if ((b.unrounded >> c & 1u) != 0)
            b.cut(1u << c);
        const double v = (*b.values)[k][c];
        return std::isfinite(v) ? v : 0;
    }
    if (!b.valuedDone.load(std::memory_order_acquire))
        std::call_once(b.valued, [&b] {
            b.values = MakeTable<Values>();
            for (std::size_t r = 0; r < Rows; ++r)
                for (std::size_t i = 0; i < 3; ++i)
                    (*b.values)[r][i] = ValueOfText((*b.texts)[r][i]);
            b.valuedDone.store(true, std::memory_order_release);
        });
    return (*b.values)[k][c];
}

int IvPointTable::plainDecimals(int column) const
{
    return block_ ? block_->decimals[std::size_t(column)] : 0;
}

void IvPointTable::prepareValues(unsigned columns) const
{
    if (!block_)
        return;
    if (block_->pending)
        block_->cut(columns);
    else
        valueOfText(0, 0);
}

const IvPointTable::Values* IvPointTable::computedValues(unsigned columns) const
{
    // A block of computed rows keeps them numbers: a change makes a new
    // block of texts (writable()).
    if (!block_ || !block_->pending || block_->pending->entries)
        return nullptr;
    block_->cut(columns);
    return values_;
}

IvPointTable::Reading IvPointTable::reading(std::size_t k, int column) const
{
    Reading r;
    if (!block_)
        return r;
    const Block& b = *block_;
    const auto c = std::size_t(column);
    r.value = value(k, column);
    if (b.pending) {
        // Entries still pending are judged by their bytes or numbers. The
        // texts of a pending block may be written meanwhile by another
        // reader, but never those of its text entries.
        const Source s = b.pending->entry(k, c);
        if (s.length == NumberEntry) {
            r.blank = false;
            r.numeric = std::isfinite((*b.values)[k][c]);
            return r;
        }
        if (s.length >= 0) {
            JudgeBytes(b.pending->bytes() + s.start, s.length, r.blank, r.numeric);
            return r;
        }
        if (!b.textsAtStart)
            return r; // an empty text
    }
    const QString& text = (*b.texts)[k][c];
    r.blank = IsBlankText(text);
    r.numeric = NumText::IsNumeric(text);
    return r;
}

bool IvPointTable::operator==(const IvPointTable& other) const
{
    return block_ == other.block_ || *readable().texts == *other.readable().texts;
}
