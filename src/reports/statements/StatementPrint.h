#pragma once
#include "printing/ProgramLayouts.h"
#include "reports/statements/Statement.h"

namespace ostrel {

namespace report {
class Report;
}

// A statement on its layout in the program folder ("jhdzd", "thdzd"): the rows
// as the layout's data set (jhbdst, thbdst), and the header objects filled from
// the company record and the filter boxes:
//   gsmc  the company's name;  dzdh  its address, telephone and fax (those it has);
//   yf    "From: <from> To: <to>" when both date boxes are filled;
//   kfmc  the party of the filter box;  dh, cz  that party's telephone and fax
//         (left as the layout has them when the record has none).
class StatementPrint {
public:
    StatementPrint(const Database& db, const Statement& statement, ProgramLayouts layouts)
        : m_db(db), m_statement(statement), m_layouts(std::move(layouts))
    {
    }

    // With prices hidden (不显示单价, a user who is not 管理) the purchase
    // statement prints neither prices nor amounts.
    void setPricesHidden(bool hidden) { m_pricesHidden = hidden; }

    // False with a message naming the layout file when it cannot be had or read.
    bool load(report::Report& report, const StatementFilters& filters, const StatementRows& rows,
              QString* error = nullptr) const;

private:
    const Database& m_db;
    const Statement& m_statement;
    ProgramLayouts m_layouts;
    bool m_pricesHidden = false;
};

} // namespace ostrel
