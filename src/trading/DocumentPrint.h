#pragma once
#include <QString>

namespace ostrel {

class Database;
class TradingDocuments;
struct DocumentKind;
namespace report {
class Report;
}

// A purchase or return on its stored layout ("入库单", "退货单"): the header as
// the layout's header source (purmdbt, thmdbt) and the lines as its line source
// (purddbt, thddbt).
class DocumentPrint {
public:
    enum class Outcome { Loaded, NoLayout, Failed };
    struct Result {
        Outcome outcome = Outcome::NoLayout;
        QString error; // why a stored layout could not be read
    };

    DocumentPrint(Database& db, const TradingDocuments& docs) : m_db(db), m_docs(docs) {}

    static QString headerSource(const DocumentKind& kind); // purmdbt
    static QString lineSource(const DocumentKind& kind);   // purddbt

    // Nothing is loaded when no layout of that name holds anything.
    Result load(report::Report& report, const QString& layoutName, const QString& number) const;

private:
    Database& m_db;
    const TradingDocuments& m_docs;
};

} // namespace ostrel
