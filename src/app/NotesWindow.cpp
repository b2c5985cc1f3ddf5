/*
 * Builds two fixed-size dialogs in code: a welcome window listing the main functions, with a
 * checkbox for not showing it again, and an about window naming the company that uses the program.
 * Nothing here stores the checkbox choice. It lives in the checkbox alone, is set and read through
 * the accessors, and goes out with the confirmed signal when the user presses the button. The
 * about window only displays text and reports nothing beyond the usual dialog result.
 */
#include "app/NotesWindow.h"

#include "app/AppLook.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ostrel {

NotesWindow::NotesWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TtsForm"));
    setWindowTitle(QStringLiteral("说明"));
    setWindowIcon(AppLook::programIcon());

    auto* picture = new QLabel(this);
    picture->setPixmap(AppLook::banner(QSize(520, 110), QStringLiteral("欢迎使用 · 主要功能一览")));

    auto* functions = new QLabel(this);
    functions->setObjectName(QStringLiteral("functions"));
    functions->setTextFormat(Qt::RichText);
    functions->setWordWrap(true);
    functions->setText(QStringLiteral("<ul style='margin-left:-16px; line-height:150%;'>"
                                      "<li>客户树形管理，支持下级客户，按客户记住送货产品清单</li>"
                                      "<li>按产品编号、条码、名称或拼音码快速录入，支持条码枪扫描</li>"
                                      "<li>客户价格、折扣、散数、税率自动计算，金额自动转换为中文大写</li>"
                                      "<li>送货单号按月、按天、自定前缀或分月累加自动生成</li>"
                                      "<li>自行设计送货单格式，支持多联套打纸，直接打印或预览打印</li>"
                                      "<li>送货单记录查询、签回、收款、过账、作废，库存自动增减</li>"
                                      "<li>进货、退货、客户订单、收款管理，客户对账单与应收款统计</li>"
                                      "<li>按客户、车牌、业务员、月份、产品汇总，可导出到电子表格</li>"
                                      "<li>用户权限管理，数据备份与恢复</li>"
                                      "</ul>"));

    m_again = new QCheckBox(QStringLiteral("下次不再提示"), this);
    m_again->setObjectName(QStringLiteral("CheckBox1"));
    auto* ok = new QPushButton(QStringLiteral("&T确定"), this);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    // As the default button it also answers Enter, so Enter takes the same path as a click and
    // emits confirmed.
    ok->setDefault(true);
    auto* row = new QHBoxLayout;
    row->addWidget(m_again);
    row->addStretch();
    row->addWidget(ok);

    auto* layout = new QVBoxLayout(this);
    // The outer layout has no side or top margins so that the banner reaches the window edges; the
    // nested body layout insets the text and buttons by 16 instead.
    layout->setContentsMargins(0, 0, 0, 12);
    layout->addWidget(picture);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 4, 16, 0);
    body->addWidget(functions);
    body->addLayout(row);
    layout->addLayout(body);
    // Ties the dialog to its size hint, so the user cannot resize it and it follows its contents.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(ok, &QPushButton::clicked, this, [this] {
        // Emitted before accept(), so directly connected slots run while the dialog is still open.
        // Esc or the title bar's close button bypasses this handler, and a changed tick is then
        // not announced.
        emit confirmed(m_again->isChecked());
        accept();
    });
}

void NotesWindow::setDoNotShowAgain(bool value)
{
    m_again->setChecked(value);
}

bool NotesWindow::doNotShowAgain() const
{
    return m_again->isChecked();
}

AboutWindow::AboutWindow(const QString& companyName, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TAboutForm"));
    setWindowTitle(QStringLiteral("关于"));
    setWindowIcon(AppLook::programIcon());
    auto* picture = new QLabel(this);
    picture->setPixmap(AppLook::banner(QSize(440, 110), QStringLiteral("专业版 V3.2")));
    auto* title = new QLabel(ProductTitle, this);
    title->setObjectName(QStringLiteral("ProductName"));
    QFont f = title->font();
    f.setBold(true);
    // Scales the inherited size instead of fixing one: a 10 point font gives an 11.5 point title.
    f.setPointSizeF(f.pointSizeF() * 1.15);
    title->setFont(f);
    auto* text = new QLabel(this);
    text->setWordWrap(true);
    // The name is put in once, at construction; a window already made keeps the old text if the
    // company name changes later. An empty name shows as （未设置）.
    text->setText(QStringLiteral("送货单录入、打印与管理，进货、退货、订单、收款与统计。\n使用单位：%1")
                      .arg(companyName.isEmpty() ? QStringLiteral("（未设置）") : companyName));
    auto* ok = new QPushButton(QStringLiteral("确定 &T"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 12);
    layout->addWidget(picture);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 8, 16, 0);
    body->addWidget(title);
    body->addWidget(text);
    body->addLayout(row);
    layout->addLayout(body);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace ostrel
