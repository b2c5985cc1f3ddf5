#pragma once
#include "core/Session.h"

#include <QDialog>

class QLabel;
class QTableWidget;

namespace ostrel {

class Database;

// "打印记录": every print of one delivery note, the first first: when, where, who, how,
// on which format, to which printer or file, pages, and whether it was a reprint.
class PrintLogWindow : public QDialog {
    Q_OBJECT
public:
    PrintLogWindow(Database& db, const Session& session, const QString& number, QWidget* parent = nullptr);
    int rowCount() const;

private:
    QTableWidget* m_table = nullptr;
    QLabel* m_summary = nullptr;
};

} // namespace ostrel
