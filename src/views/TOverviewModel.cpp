/*
 * Backs the overview table with a vector of element pointers; every cell's text is worked out from
 * its element when asked. Rebuild copies the list's pointers and rebuilds the filter index only
 * when the list differs. It then takes the index's matching positions and either reports the
 * changed rows through ChangeRows or resets the whole model. ChangeRows is valid only while
 * m_matched and m_rowsFollowIndex still describe m_rows. sort, RemoveRow and Clear break that
 * link, so the next Rebuild resets. Checks live in a set keyed by element pointer, so they stay
 * with an element through a sort.
 */
#include "views/TOverviewModel.h"

#include "model/TQVRDElement.h"
#include "model/TQVRDElementList.h"
#include "model/TRDPFile.h"
#include "platform/ImageLists.h"
#include "core/OverviewFilter.h"
#include "core/TimeText.h"

#include <QDateTime>
#include <QDir>
#include <QIcon>
#include <QLocale>

#include <algorithm>
#include <array>
#include <numeric>

namespace {

struct ColumnInfo
{
    const char* caption;
    int width;
};

// One entry per Column value, in enum order. Caption and DefaultWidth read it with at(), which
// throws std::out_of_range for a column outside 0 to 13.
constexpr std::array<ColumnInfo, TOverviewModel::ColumnCount> Columns{{
    {"Name", 120},
    {"Alias", 50},
    {"Address", 120},
    {"Connection Time", 120},
    {"Username", 70},
    {"Domain", 70},
    {"Description", 80},
    {"Folder", 70},
    {"Filename", 50},
    {"RDP Port", 50},
    {"Connect To Console", 50},
    {"Smart Size", 50},
    {"Creation Time", 50},
    {"Last Write", 50},
}};

// Picture indexes passed to ImageLists::icon16 for the sorted column's header.
constexpr int AscendingPicture = 18;
constexpr int DescendingPicture = 19;

// Folds only ASCII a–z; for example 'b' (0x62) becomes 'B' (0x42), while letters outside ASCII
// keep their own codes.
constexpr char16_t UpperAscii(char16_t c)
{
    return c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c;
}

// Code by code after folding a–z, the first difference deciding; a beginning sorts first.
int CompareUpperAscii(QStringView a, QStringView b)
{
    // Example: "abc" and "ABD" agree on two folded codes, then 'C' < 'D' gives -1. "ab" against
    // "abc" runs out first and also gives -1.
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t x = UpperAscii(a[i].unicode()), y = UpperAscii(b[i].unicode());
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace

QString TOverviewModel::Caption(int column)
{
    // The captions are ASCII literals, so Latin-1 conversion keeps them as written.
    return QString::fromLatin1(Columns.at(column).caption);
}

int TOverviewModel::DefaultWidth(int column)
{
    return Columns.at(column).width;
}

// The Name caption has no count until the first Rebuild.
TOverviewModel::TOverviewModel(QObject* parent) : QAbstractTableModel(parent), m_nameCaption(Caption(ColName))
{
    setObjectName("OverviewModel");
}

void TOverviewModel::Rebuild(const TQVRDElementList& elements, const QString& filter,
                             const QString& rootFolder)
{
    // Pointers in list order, the form IsBuiltFor compares and Build takes.
    std::vector<TQVRDElement*> listed(size_t(elements.Count()));
    for (int i = 0; i < elements.Count(); ++i)
        listed[size_t(i)] = elements.Items(i);
    // On the same list the index is kept, with its remembered answers.
    const bool sameList = m_index.IsBuiltFor(listed);
    if (!sameList)
        m_index.Build(std::move(listed));
    // These are positions in m_index.Elements(). ChangeRows merges them as an ascending sequence
    // against m_matched.
    std::vector<int> matched = m_index.Matching(filter);

    // One trailing '/' is stripped, so "C:/Conn/" and "C:/Conn" count as the same root. The Folder
    // column's test for the separator at position size() also depends on this.
    const QString root = rootFolder.endsWith(u'/') ? rootFolder.chopped(1) : rootFolder;
    const bool sameRoot = root == m_rootFolder;
    m_rootFolder = root;
    // Both date formats are read again at each Rebuild, so a locale change shows from then on.
    const QLocale locale;
    m_dateFormat = locale.dateFormat(QLocale::ShortFormat);
    m_dateTimeFormat = DateTimeFormat(locale);
    // The diff path needs all of these: the same list; the same root, since otherwise every Folder
    // text changes; rows still in index order, not sorted or trimmed by RemoveRow; and no checks,
    // since the reset is what drops them. ChangeRows runs only when all of these hold. With an
    // unchanged filter it finds no runs and emits nothing.
    const bool told = sameList && sameRoot && m_rowsFollowIndex && m_checked.isEmpty() && ChangeRows(matched);
    if (!told) {
        beginResetModel();
        m_checked.clear();
        m_rows.clear();
        m_rows.reserve(matched.size());
        for (const int i : matched)
            m_rows.push_back(m_index.Elements()[size_t(i)]);
        endResetModel();
    }
    // Stored on both paths, so the next diff starts from what is now shown.
    m_matched = std::move(matched);
    m_rowsFollowIndex = true;
    // For example, 42 listed rows give the caption "Name (42)".
    m_nameCaption = QStringLiteral("Name (%1)").arg(m_rows.size());
    emit headerDataChanged(Qt::Horizontal, ColName, ColName);
}

// Merges old and new positions like two sorted lists. Example: old {1,3,4,7} and new {1,4,5,7}.
// Position 3 is only old, so row 1 goes into a removal run; 5 is only new, so row 2 goes into an
// insertion run; 1, 4 and 7 stay. Removing row 1 leaves [1,4,7], and inserting at 2 gives
// [1,4,5,7].
bool TOverviewModel::ChangeRows(const std::vector<int>& matched)
{
    // Runs of positions only in the old rows (removed) and only in the new (inserted), both
    // ascending; a keystroke that narrows a few servers down gives few of them.
    constexpr int MostRuns = 32;
    struct Run
    {
        int at;    // row where the run starts, in the rows as they are when it is applied
        int count; // rows removed or inserted
    };
    std::vector<Run> removed, inserted;
    // Adds a row to the last run when it directly follows it, else opens a new run. It returns
    // false once a 33rd run would be needed.
    const auto extend = [](std::vector<Run>& runs, int row) {
        if (!runs.empty() && runs.back().at + runs.back().count == row)
            ++runs.back().count;
        else
            runs.push_back({row, 1});
        return runs.size() <= size_t(MostRuns);
    };
    size_t o = 0, n = 0;
    int kept = 0; // rows before this point that stay
    while (o < m_matched.size() || n < matched.size()) {
        if (n == matched.size() || (o < m_matched.size() && m_matched[o] < matched[n])) {
            // Every early return happens before any begin call, so m_rows and the views are left
            // as they were.
            if (!extend(removed, int(o)))
                return false;
            ++o;
        } else if (o == m_matched.size() || matched[n] < m_matched[o]) {
            if (!extend(inserted, int(n)))
                return false;
            ++n;
        } else {
            ++o, ++n, ++kept;
        }
    }
    // Removals last to first keep the earlier rows where they are; then insertions first to last
    // land where the new rows are.
    for (auto run = removed.rbegin(); run != removed.rend(); ++run) {
        // Removal positions are old row numbers. Applying the runs from last to first leaves every
        // earlier run's rows in place.
        beginRemoveRows(QModelIndex(), run->at, run->at + run->count - 1);
        m_rows.erase(m_rows.begin() + run->at, m_rows.begin() + run->at + run->count);
        endRemoveRows();
    }
    for (const Run& run : inserted) {
        // Insertion positions are new row numbers. After all removals, inserting in ascending
        // order puts each run after exactly the new rows that precede it.
        beginInsertRows(QModelIndex(), run.at, run.at + run.count - 1);
        std::vector<TQVRDElement*> rows(size_t(run.count));
        for (int i = 0; i < run.count; ++i)
            rows[size_t(i)] = m_index.Elements()[size_t(matched[size_t(run.at + i)])];
        m_rows.insert(m_rows.begin() + run.at, rows.begin(), rows.end());
        endInsertRows();
    }
    return true;
}

void TOverviewModel::Clear()
{
    beginResetModel();
    m_rows.clear();
    m_checked.clear();
    m_index.Clear();
    m_matched.clear();
    // With the flag off and m_matched empty, the next Rebuild takes the reset path.
    m_rowsFollowIndex = false;
    endResetModel();
}

void TOverviewModel::RemoveRow(const TQVRDElement* element)
{
    // The index must not keep the element either: it is built again at the next filter.
    m_index.Clear();
    // Forces the next Rebuild to reset rather than diff against positions of an index that no
    // longer exists.
    m_matched.clear();
    m_rowsFollowIndex = false;
    const int row = Row(element);
    if (row < 0)
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.erase(m_rows.begin() + row);
    // The check goes too, so an element later created at the same address does not show as
    // checked.
    m_checked.remove(element);
    endRemoveRows();
}

int TOverviewModel::Row(const TQVRDElement* element) const
{
    // A pass over one block of pointers: cheaper than keeping a hash of 100,000 rows up to date at
    // every keystroke.
    const auto found = std::find(m_rows.begin(), m_rows.end(), element);
    // A null or unlisted element gives -1. If an element appeared twice, the first row would win.
    return found == m_rows.end() ? -1 : int(found - m_rows.begin());
}

TQVRDElement* TOverviewModel::Element(int row) const
{
    // CellText and IsChecked rely on this null for rows out of range.
    return row >= 0 && row < int(m_rows.size()) ? m_rows[row] : nullptr;
}

QString TOverviewModel::CellText(int row, int column) const
{
    const TQVRDElement* element = Element(row);
    if (!element)
        return QString();
    // The file's texts come from Summary(), taken once per cell asked.
    const ServerSummary file = element->Summary();
    switch (column) {
    case ColName:
        return element->Name;
    case ColAlias:
        return file.Alias;
    case ColAddress:
        return file.FullAddress;
    case ColConnectionTime:
        return element->ConnectTime;
    case ColUsername:
        return file.UserName;
    case ColDomain:
        return file.Domain;
    case ColDescription:
        return file.Description;
    case ColFolder: {
        // Relative to the root folder, starting with a separator; a folder elsewhere shows whole.
        const QString folder = element->FileName.left(element->FileName.lastIndexOf(u'/') + 1);
        const qsizetype length = m_rootFolder.size();
        const bool below =
            folder.size() > length && folder[length] == u'/' && folder.startsWith(m_rootFolder);
        return QDir::toNativeSeparators(below ? folder.mid(length) : folder);
    }
    case ColFilename:
        return QDir::toNativeSeparators(element->FileName);
    case ColRDPPort:
        // The port is shown as a plain decimal number.
        return QString::number(file.Port);
    case ColConnectToConsole:
        return BoolToText(file.ConnectToConsole);
    case ColSmartSize:
        return BoolToText(file.SmartSizing);
    case ColCreationTime:
        return DateTimeText(file.CreationTime());
    case ColLastWrite:
        return DateTimeText(file.LastWriteTime());
    default:
        return QString();
    }
}

QString TOverviewModel::DateTimeText(const QDateTime& time) const
{
    // A time never read shows the zero date of the file format, 30 December 1899.
    const QDateTime shown = time.isValid() ? time : QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    const QLocale locale;
    // A time of exactly midnight shows the short date alone, so the zero date shows as a date
    // only.
    if (shown.time() == QTime(0, 0))
        return locale.toString(shown.date(), m_dateFormat);
    return locale.toString(shown, m_dateTimeFormat);
}

void TOverviewModel::RowChanged(const TQVRDElement* element)
{
    // The index is updated first, so the next filter searches the new texts. An element without a
    // row gets only this.
    m_index.Update(element);
    const int row = Row(element);
    if (row >= 0)
        emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

void TOverviewModel::SetShowPictures(bool show)
{
    m_showPictures = show;
    // Only column 0 repaints, and only its picture role.
    if (!m_rows.empty())
        emit dataChanged(index(0, ColName), index(int(m_rows.size()) - 1, ColName), {Qt::DecorationRole});
}

void TOverviewModel::SetCheckable(bool checkable)
{
    // A reset, because the flags and the check role of every row's column 0 change at once.
    beginResetModel();
    m_checkable = checkable;
    endResetModel();
}

bool TOverviewModel::IsChecked(int row) const
{
    const TQVRDElement* element = Element(row);
    return element && m_checked.contains(element);
}

void TOverviewModel::SetChecked(const TQVRDElement* element, bool checked)
{
    const int row = Row(element);
    // Elements without a row are ignored, so only listed elements are ever added to the set.
    if (row < 0)
        return;
    if (checked)
        m_checked.insert(element);
    else
        m_checked.remove(element);
    emit dataChanged(index(row, ColName), index(row, ColName), {Qt::CheckStateRole});
}

void TOverviewModel::SetAllChecked(CheckMode mode)
{
    for (const TQVRDElement* element : m_rows) {
        // Reverse example: with A checked and rows A and B, A becomes unchecked and B checked.
        // None clears every listed row's check.
        const bool checked =
            mode == CheckMode::All || (mode == CheckMode::Reverse && !m_checked.contains(element));
        if (checked)
            m_checked.insert(element);
        else
            m_checked.remove(element);
    }
    if (!m_rows.empty())
        emit dataChanged(index(0, ColName), index(int(m_rows.size()) - 1, ColName), {Qt::CheckStateRole});
}

int TOverviewModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: any valid parent has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TOverviewModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TOverviewModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role == Qt::DisplayRole)
        return CellText(index.row(), index.column());
    if (role == Qt::DecorationRole && m_showPictures && index.column() == ColName)
        return ImageLists::icon16(m_rows[index.row()]->StatusImageIndex);
    // Column 0 only, and only while checkable. Any other cell reports no check state.
    if (role == Qt::CheckStateRole && m_checkable && index.column() == ColName)
        return IsChecked(index.row()) ? Qt::Checked : Qt::Unchecked;
    return QVariant();
}

bool TOverviewModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::CheckStateRole || !m_checkable || index.column() != ColName)
        return false;
    // Any value but Qt::Checked, PartiallyChecked included, unchecks the element.
    SetChecked(Element(index.row()), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags TOverviewModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (m_checkable && index.isValid() && index.column() == ColName)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant TOverviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The vertical header gets no data.
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QVariant();
    if (role == Qt::DisplayRole)
        return section == ColName ? m_nameCaption : Caption(section);
    // m_sortColumn stays -1 until the first sort, so no column shows the picture before then.
    if (role == Qt::DecorationRole && section == m_sortColumn)
        return ImageLists::icon16(m_sortOrder == Qt::AscendingOrder ? AscendingPicture : DescendingPicture);
    return QVariant();
}

void TOverviewModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= ColumnCount)
        return;
    m_sortColumn = column;
    m_sortOrder = order;
    // Every section is told, because the previously sorted column loses its picture.
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);

    // Sent before any row moves, so the views can store their persistent indexes first.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Each text once, not once per comparison: date columns are formatted here.
    const int count = int(m_rows.size());
    std::vector<QString> keys(count);
    for (int row = 0; row < count; ++row)
        keys[row] = CellText(row, column);
    std::vector<int> permutation(count);
    std::iota(permutation.begin(), permutation.end(), 0);
    // Descending tests result > 0 rather than reversing, so equal texts keep their earlier order
    // both ways. Example, ascending over "b", "A", "a": the folded keys "B", "A", "A" give "A",
    // "a", "b".
    std::stable_sort(permutation.begin(), permutation.end(), [&](int a, int b) {
        const int result = CompareUpperAscii(keys[a], keys[b]);
        return order == Qt::AscendingOrder ? result < 0 : result > 0;
    });
    std::vector<TQVRDElement*> rows(count);
    std::vector<int> newRow(count);
    for (int row = 0; row < count; ++row) {
        rows[row] = m_rows[permutation[row]];
        // newRow inverts the permutation. For example {2,0,1} puts old row 2 at row 0, so
        // newRow[2] is 0.
        newRow[permutation[row]] = row;
    }
    m_rows = std::move(rows);
    m_rowsFollowIndex = false; // the next filter lists them in list order again

    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& index : from)
        to.append(this->index(newRow[index.row()], index.column()));
    // Moves each persistent index, such as a selection or current item, to its row's new place
    // before layoutChanged.
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
