#include "app/InterfaceLabelTargets.h"

#include "maintenance/InterfaceLabels.h"
#include "reports/summary/SummaryWindow.h"
#include "widgets/DataGrid.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QWidget>

namespace ostrel::InterfaceLabelTargets {

namespace {

enum class Control {
    Label,   // a label's text
    Title,   // a grid column's title
    Column,  // a grid column's title and whether it is shown (the line columns' yes/no)
    CheckBox, // a check box's caption
    Kinds,    // the summary kinds grouped by the field: their titles, menu and name column
    Caption   // the word inside a button's caption ("送货汇总表(车牌)")
};

// One row per widget, so a setting shown in several windows has several rows. All members point to
// string literals and need no cleaning up.
struct Target {
    const char* setting; // the setlm field: a customer field or a line column
    // Compared as Latin-1 in apply(), so it has to stay plain ASCII; the other texts are read as
    // UTF-8 and may be Chinese.
    const char* place;   // the page or window, by object name
    Control control;
    // Need not equal the setting: the check box for 售价 is named 单价.
    const char* name;   // the label, grid or check box
    // The grid's own field, which can differ from the setting: 开单人员 titles the field 开票方式 in
    // shdgrid.
    const char* column; // the grid's field (grids only)
    // Kept per row because the standard wording differs by place: 送货车牌 is 送货车牌 on the entry page
    // but 车牌 beside the records page's field.
    const char* empty;  // the text when no new name is set
};

// Object names of the places.
constexpr const char* Entry = "entryPage";
constexpr const char* Records = "TabSheet7";
constexpr const char* Modify = "TShdxgForm";
constexpr const char* Summary = "Ttj_Form";
constexpr const char* StatementSetting = "TszdylmForm";
constexpr const char* Products = "TSpForm";
constexpr const char* Statistics = "statisticsPage";

using C = Control;

// Every target of every setting; the customer fields first, then the line columns
// (whose two line grids, the entry page's hgrid and the records page's cpgrid,
// also follow the yes/no of the column).
const Target Targets[] = {
    {"客户编号", Entry, C::Label, "kfbh", nullptr, "客户编号"},
    {"客户编号", Records, C::Title, "shdgrid", "客户编号", "客户编号"},
    {"发货方式", Entry, C::Label, "fhfs", nullptr, "发货方式"},
    {"发货方式", Records, C::Title, "shdgrid", "发货方式", "发货方式"},
    {"送货车牌", Entry, C::Label, "lshcp", nullptr, "送货车牌"},
    {"送货车牌", Records, C::Label, "cp", nullptr, "车牌"},
    {"送货车牌", Records, C::Title, "shdgrid", "送货车牌", "送货车牌"},
    {"送货车牌", Summary, C::Label, "tcp", nullptr, "车牌"},
    {"送货车牌", Summary, C::Title, "tjgrid", "送货车牌", "送货车牌"},
    {"送货车牌", StatementSetting, C::CheckBox, "送货车牌", nullptr, "送货车牌"},
    {"送货车牌", Summary, C::Kinds, nullptr, nullptr, "送货车牌"},
    {"送货车牌", Statistics, C::Caption, "summaryPlate", nullptr, "车牌"},
    {"送货车牌", Statistics, C::Caption, "summaryPlateMonth", nullptr, "车牌"},
    {"收款方式", Entry, C::Label, "lskfs", nullptr, "付款方式"},
    {"收款方式", Records, C::Label, "sskfs", nullptr, "付款方式"},
    {"收款方式", Records, C::Title, "shdgrid", "收款方式", "付款方式"},
    {"送货地址", Entry, C::Label, "lshdz", nullptr, "送货地址"},
    {"送货地址", Records, C::Title, "shdgrid", "送货地址", "送货地址"},
    {"联系电话", Entry, C::Label, "llxdh", nullptr, "电话"},
    {"联系电话", Records, C::Title, "shdgrid", "联系电话", "联系电话"},
    {"手机", Entry, C::Label, "lsj", nullptr, "手机"},
    {"联系人", Entry, C::Label, "llxr", nullptr, "联系人"},
    {"开单人员", Entry, C::Label, "lkdr", nullptr, "开票方式"},
    {"开单人员", Records, C::Title, "shdgrid", "开票方式", "开票方式"},
    {"业务员", Entry, C::Label, "lywy", nullptr, "业务员"},
    {"业务员", Records, C::Label, "slywy", nullptr, "业务员"},
    {"业务员", Records, C::Title, "shdgrid", "业务员", "业务员"},
    {"业务员", Summary, C::Label, "slywy", nullptr, "业务员"},
    {"业务员", Summary, C::Title, "tjgrid", "业务员", "业务员"},
    {"业务员", StatementSetting, C::CheckBox, "业务员", nullptr, "业务员"},
    {"业务员", Summary, C::Kinds, nullptr, nullptr, "业务员"},
    {"业务员", Statistics, C::Caption, "summarySalesperson", nullptr, "业务员"},
    {"业务员", Statistics, C::Caption, "summarySalespersonMonth", nullptr, "业务员"},
    {"订单号码", Entry, C::Label, "lddno", nullptr, "订单号码"},
    {"订单号码", Records, C::Title, "shdgrid", "订单号码", "订单号码"},
    {"客户备注", Entry, C::Label, "lbz", nullptr, "备注"},
    {"客户备注", Records, C::Title, "shdgrid", "备注", "备注"},

    {"采购单号", Entry, C::Column, "hgrid", "采购单号", "采购单号"},
    {"采购单号", Records, C::Column, "cpgrid", "采购单号", "采购单号"},
    {"采购单号", Summary, C::Title, "tjgrid", "采购单号", "采购单号"},
    {"采购单号", StatementSetting, C::CheckBox, "采购单号", nullptr, "采购单号"},
    {"商品编号", Entry, C::Column, "hgrid", "商品编号", "产品编号/条码"},
    {"商品编号", Records, C::Column, "cpgrid", "商品编号", "产品编号/条码"},
    {"商品编号", Summary, C::Title, "tjgrid", "商品编号", "产品编号"},
    {"商品编号", StatementSetting, C::CheckBox, "商品编号", nullptr, "产品编号"},
    {"名称", Entry, C::Column, "hgrid", "名称", "品名"},
    {"名称", Records, C::Column, "cpgrid", "名称", "品名"},
    {"名称", Summary, C::Title, "tjgrid", "名称", "品名"},
    {"名称", Summary, C::Label, "Label6", nullptr, "品名："},
    {"名称", StatementSetting, C::CheckBox, "名称", nullptr, "品名"},
    {"产地", Entry, C::Column, "hgrid", "产地", "产地"},
    {"产地", Records, C::Column, "cpgrid", "产地", "产地"},
    {"产地", Modify, C::Column, "hgrid", "产地", "产地"},
    {"类别", Entry, C::Column, "hgrid", "类别", "类别"},
    {"类别", Records, C::Column, "cpgrid", "类别", "类别"},
    {"类别", Summary, C::Title, "tjgrid", "类别", "类别"},
    {"类别", StatementSetting, C::CheckBox, "类别", nullptr, "类别"},
    {"类别", Products, C::Title, "spgrid", "类别", "类别一"},
    {"规格型号", Entry, C::Column, "hgrid", "规格型号", "规格型号"},
    {"规格型号", Records, C::Column, "cpgrid", "规格型号", "规格型号"},
    {"规格型号", Summary, C::Title, "tjgrid", "规格型号", "规格型号"},
    {"规格型号", Summary, C::Label, "Label7", nullptr, "规格\n型号："},
    {"规格型号", StatementSetting, C::CheckBox, "规格型号", nullptr, "规格型号"},
    {"单位", Entry, C::Column, "hgrid", "单位", "单位"},
    {"单位", Records, C::Column, "cpgrid", "单位", "单位"},
    {"单位", Summary, C::Title, "tjgrid", "单位", "单位"},
    {"单位", StatementSetting, C::CheckBox, "单位", nullptr, "单位"},
    {"数量", Entry, C::Column, "hgrid", "数量", "数量"},
    {"数量", Records, C::Column, "cpgrid", "数量", "数量"},
    {"数量", Summary, C::Title, "tjgrid", "数量", "数量"},
    {"数量", StatementSetting, C::CheckBox, "数量", nullptr, "数量"},
    {"售价", Entry, C::Column, "hgrid", "售价", "单价"},
    {"售价", Records, C::Column, "cpgrid", "售价", "单价"},
    {"售价", Summary, C::Title, "tjgrid", "售价", "单价"},
    {"售价", StatementSetting, C::CheckBox, "单价", nullptr, "单价"},
    {"散数", Entry, C::Column, "hgrid", "散数", "散数"},
    {"散数", Records, C::Column, "cpgrid", "散数", "散数"},
    {"散数单价", Entry, C::Column, "hgrid", "散数单价", "散数单价"},
    {"散数单价", Records, C::Column, "cpgrid", "散数单价", "散数单价"},
    {"折扣", Entry, C::Column, "hgrid", "折扣", "折扣"},
    {"折扣", Records, C::Column, "cpgrid", "折扣", "折扣"},
    {"折扣", Summary, C::Title, "tjgrid", "折扣", "折扣"},
    {"折扣", StatementSetting, C::CheckBox, "折扣", nullptr, "折扣"},
    {"税率", Entry, C::Column, "hgrid", "税率", "税率"},
    {"税率", Records, C::Column, "cpgrid", "税率", "税率"},
    {"含税单价", Entry, C::Column, "hgrid", "含税单价", "含税单价"},
    {"含税单价", Records, C::Column, "cpgrid", "含税单价", "含税单价"},
    {"税额", Entry, C::Column, "hgrid", "税额", "税额"},
    {"税额", Records, C::Column, "cpgrid", "税额", "税额"},
    {"金额", Entry, C::Column, "hgrid", "金额", "金额"},
    {"金额", Records, C::Column, "cpgrid", "金额", "金额"},
    {"金额", Summary, C::Title, "tjgrid", "金额", "金额"},
    {"金额", StatementSetting, C::CheckBox, "金额", nullptr, "金额"},
    {"备注", Entry, C::Column, "hgrid", "备注", "备注"},
    {"备注", Records, C::Column, "cpgrid", "备注", "备注"},
    {"备注", Summary, C::Title, "tjgrid", "备注", "备注"},
    {"备注", StatementSetting, C::CheckBox, "备注", nullptr, "备注"},
};

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

QString newNameFor(const InterfaceLabels& labels, const Target& t)
{
    const QString setting = u(t.setting);
    return InterfaceLabels::customerFields().contains(setting) ? labels.name(setting) : labels.title(setting);
}

QString textFor(const InterfaceLabels& labels, const Target& t)
{
    return InterfaceLabels::shownText(newNameFor(labels, t), u(t.empty));
}

// A name is plain text with "&" marking its accelerator, as every caption here:
// a label naming a box and a check box give it; a title, a word inside another
// caption or a window's title has none, so the mark is left out there.
QString withoutAcceleratorMark(const QString& text)
{
    QString shown;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        shown += text[i];
    }
    return shown;
}

} // namespace

QStringList places()
{
    return {u(Entry), u(Records), u(Modify), u(Summary), u(StatementSetting), u(Products), u(Statistics)};
}

QStringList apply(const InterfaceLabels& labels, QWidget* place)
{
    QStringList missing;
    const QString placeName = place->objectName();
    for (const Target& t : Targets) {
        if (placeName != QLatin1String(t.place))
            continue;
        const QString name = u(t.name);
        const QString text = textFor(labels, t);
        switch (t.control) {
        case Control::Label:
            if (auto* label = place->findChild<QLabel*>(name)) {
                // Markup in a name is shown as typed, never read as formatting.
                label->setTextFormat(Qt::PlainText);
                label->setText(label->buddy() ? text : withoutAcceleratorMark(text));
            } else {
                missing << name;
            }
            break;
        case Control::Kinds:
            if (auto* summary = qobject_cast<SummaryWindow*>(place))
                summary->setGroupName(u(t.setting),
                                      withoutAcceleratorMark(InterfaceLabels::shownText(newNameFor(labels, t), {})));
            else
                missing << placeName;
            break;
        case Control::Caption:
            if (auto* button = place->findChild<QAbstractButton*>(name)) {
                // The caption as built, kept so that a second renaming starts from it.
                const char* builtIn = "builtInCaption";
                if (!button->property(builtIn).isValid())
                    button->setProperty(builtIn, button->text());
                // The word carries no accelerator of its own: an "&" it shows is doubled,
                // or the caption would answer a second Alt+letter.
                const QString word = withoutAcceleratorMark(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
                button->setText(button->property(builtIn).toString().replace(u(t.empty), word));
            } else {
                missing << name;
            }
            break;
        case Control::CheckBox:
            if (auto* box = place->findChild<QCheckBox*>(name))
                box->setText(text);
            else
                missing << name;
            break;
        case Control::Title:
        case Control::Column: {
            auto* grid = place->findChild<DataGrid*>(name);
            const QString field = u(t.column);
            if (!grid) {
                missing << name;
                break;
            }
            // Set by field, so it holds even for a column the grid's rows have not brought yet.
            if (grid->columnOf(field) < 0)
                missing << name + QLatin1Char('/') + field;
            grid->setColumnTitle(field, withoutAcceleratorMark(text));
            if (t.control == Control::Column)
                grid->setColumnVisible(field, labels.isShown(u(t.setting)));
            break;
        }
        }
    }
    return missing;
}

} // namespace ostrel::InterfaceLabelTargets
