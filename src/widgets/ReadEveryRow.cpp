#include "widgets/ReadEveryRow.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QPointer>
#include <QProgressDialog>

#include <memory>

namespace ostrel {

namespace {
// A read shorter than this shows nothing.
constexpr int QuietMilliseconds = 400;
} // namespace

bool readEveryRow(QWidget* parent, const std::function<bool()>& readPage, const std::function<int()>& rowsRead)
{
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QProgressDialog> progress;
    while (readPage()) {
        if (!progress && clock.elapsed() >= QuietMilliseconds) {
            progress = std::make_unique<QProgressDialog>(parent);
            progress->setObjectName(QStringLiteral("readProgress"));
            progress->setWindowTitle(QStringLiteral("信息"));
            progress->setCancelButtonText(QStringLiteral("取消&C"));
            progress->setRange(0, 0); // how many rows there are is not known ahead
            progress->setWindowModality(Qt::WindowModal);
            progress->setAutoClose(false);
            progress->setAutoReset(false);
            progress->setMinimumDuration(0);
            progress->show();
        }
        if (progress) {
            progress->setLabelText(QStringLiteral("正在读取全部资料，已读取 %1 行…")
                                       .arg(QLocale(QLocale::Chinese, QLocale::China).toString(rowsRead())));
            QApplication::processEvents();
            if (progress->wasCanceled())
                return false;
        }
    }
    return true;
}

bool readEveryRow(QWidget* parent, QAbstractItemModel& model)
{
    QPointer<QAbstractItemModel> m(&model);
    return readEveryRow(
        parent,
        [m] {
            if (!m || !m->canFetchMore(QModelIndex()))
                return false;
            m->fetchMore(QModelIndex());
            return true;
        },
        [m] { return m ? m->rowCount() : 0; });
}

} // namespace ostrel
