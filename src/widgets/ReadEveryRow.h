#pragma once
#include <functional>

class QAbstractItemModel;
class QWidget;

namespace ostrel {

// Reads the rest of a list that is read a page at a time, before it is exported or
// printed: the pages read so far would make a short export without a word. A read
// that takes a while shows how far it is (a dialog named "readProgress") and can be
// stopped; false then, and nothing should be exported or printed.
//
// `readPage` reads the next page here (not beside the window) and returns false when
// there is none; `rowsRead` tells how many rows are in.
bool readEveryRow(QWidget* parent, const std::function<bool()>& readPage, const std::function<int()>& rowsRead);
// The same for a model whose fetchMore() reads its page at once.
bool readEveryRow(QWidget* parent, QAbstractItemModel& model);

} // namespace ostrel
