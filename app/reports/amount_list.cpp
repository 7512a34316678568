/*
 * Shows amount lines in a list view, or a centred text when there are none. setLines() puts the
 * lines into the model and picks the page of the stack; the delegate then paints each visible row
 * straight from the model's list, not through data(). A click or Enter comes back as activated()
 * with the row, which is also the position in the list last given to setLines().
 */
#include "reports/amount_list.h"

#include "ui/theme.h"

#include <QAbstractListModel>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QShortcut>
#include <QStyledItemDelegate>

namespace larkmend::reports {

class AmountList::Model : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // The list is flat: only the invisible root has rows, and a line has no children.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_lines.size()); }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_lines.size())
            return {};
        const AmountLine& line = m_lines.at(index.row());
        // The delegate does not use this text; it serves screen readers and the view's keyboard
        // search. Title "A", subtitle "B" and amount "C" give "A B C".
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return QStringList{line.title, line.subtitle, line.amount}.join(QLatin1Char(' '));
        return {};
    }

    void setLines(QList<AmountLine> lines)
    {
        // The reset makes the view drop its current index and selection, which could otherwise
        // point at a row that no longer exists.
        beginResetModel();
        m_lines = std::move(lines);
        endResetModel();
    }

    QList<AmountLine> m_lines;
};

class AmountList::Delegate : public QStyledItemDelegate {
public:
    // The model is borrowed and must outlive the delegate's painting; the look is a copy of its
    // own.
    Delegate(const Model* model, Look look, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_model(model)
        , m_look(std::move(look))
    {
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        // The height is the same for every line, which setUniformItemSizes(true) in the
        // constructor relies on.
        return {option.rect.width(), 60};
    }

    // Lays the line out from both ends: the badge takes its place on the left, the amount on the
    // right, and title and subtitle share what remains. The painter is shared with the other rows,
    // hence the save and restore.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const AmountLine& line = m_model->m_lines.at(index.row());
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (option.state & QStyle::State_MouseOver)
            painter->fillRect(option.rect, ui::Theme::fieldFill);
        QRect area = option.rect.adjusted(16, 0, -16, 0);
        if (m_look.avatar) {
            // In a row 400 wide starting at 0, the area runs from 16 to 383 and the middle is 29.
            // The badge then covers 16 to 51 across and 11 to 46 down, and the texts start at 63.
            const QRect badge(area.left(), area.center().y() - 18, 36, 36);
            painter->setPen(Qt::NoPen);
            // An alpha of 30 out of 255 leaves a pale tint on which the letter in the full colour
            // stands out.
            painter->setBrush(
                QColor(ui::Theme::primary.red(), ui::Theme::primary.green(), ui::Theme::primary.blue(), 30));
            painter->drawEllipse(badge);
            painter->setPen(ui::Theme::primary);
            painter->setFont(ui::boldFont(option.font));
            painter->drawText(badge, Qt::AlignCenter, line.title.left(1).toUpper());
            area.setLeft(badge.right() + 12);
        }
        const QFont bold = ui::boldFont(option.font);
        const QFont amountFont = ui::boldFont(option.font, 1.05);
        // The amount is measured first and gets its full width; a long title or subtitle is
        // shortened instead. With the area ending at 383, an amount 72 wide gets 80 and starts at
        // 303; texts starting at 63 get 228, which leaves a gap of 12.
        const int amountWidth = QFontMetrics(amountFont).horizontalAdvance(line.amount) + 8;
        const QRect amountRect(area.right() - amountWidth, area.top(), amountWidth, area.height());
        const QRect texts(area.left(), area.top(), amountRect.left() - area.left() - 12, area.height());
        const int middle = area.center().y();
        painter->setFont(bold);
        painter->setPen(ui::Theme::text);
        const QFontMetrics boldMetrics(bold);
        painter->drawText(QRect(texts.left(), middle - boldMetrics.height() - 1, texts.width(), boldMetrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          boldMetrics.elidedText(line.title, Qt::ElideRight, texts.width()));
        painter->setFont(option.font);
        painter->setPen(ui::Theme::mutedText);
        const QFontMetrics metrics(option.font);
        painter->drawText(QRect(texts.left(), middle + 1, texts.width(), metrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          metrics.elidedText(line.subtitle, Qt::ElideRight, texts.width()));
        // With a caption the amount moves below the middle, level with the subtitle, and the
        // caption stands level with the title. Without one the amount is centred over the whole
        // height.
        if (!m_look.caption.isEmpty()) {
            QFont small = option.font;
            small.setPointSizeF(small.pointSizeF() * 0.85);
            painter->setFont(small);
            const int height = QFontMetrics(small).height();
            painter->drawText(QRect(amountRect.left(), middle - height - 1, amountRect.width(), height),
                              Qt::AlignRight | Qt::AlignVCenter, m_look.caption);
            painter->setFont(amountFont);
            painter->setPen(m_look.amountColor);
            painter->drawText(
                QRect(amountRect.left(), middle + 1, amountRect.width(), QFontMetrics(amountFont).height()),
                Qt::AlignRight | Qt::AlignVCenter, line.amount);
        } else {
            painter->setFont(amountFont);
            painter->setPen(m_look.amountColor);
            painter->drawText(amountRect, Qt::AlignRight | Qt::AlignVCenter, line.amount);
        }
        painter->setPen(ui::Theme::border);
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->restore();
    }

private:
    const Model* m_model;
    Look m_look;
};

AmountList::AmountList(Look look, QWidget* parent)
    : QStackedWidget(parent)
    , m_model(new Model(this))
    , m_view(new QListView(this))
{
    m_view->setModel(m_model);
    // The view does not take ownership of a delegate, so the view is also given as its parent.
    m_view->setItemDelegate(new Delegate(m_model, look, m_view));
    m_view->setUniformItemSizes(true);
    m_view->setMouseTracking(true);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* empty = new QLabel(look.emptyText, this);
    empty->setObjectName(QStringLiteral("emptyText"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(ui::Theme::mutedText)));
    // The order of adding fixes the page numbers setLines() uses: 0 for the text, 1 for the list.
    // The first page added is also the one shown until setLines() is called.
    addWidget(empty);
    addWidget(m_view);
    connect(m_view, &QListView::clicked, this, [this](const QModelIndex& index) { emit activated(index.row()); });
    // Enter opens the current line; a double click is a click already.
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        // Return and the keypad's Enter are separate keys. The widget context limits both to the
        // moment the view itself has the focus, so Enter elsewhere on the page is left alone.
        auto* shortcut = new QShortcut(keys, m_view, nullptr, nullptr, Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] {
            if (m_view->currentIndex().isValid())
                emit activated(m_view->currentIndex().row());
        });
    }
}

void AmountList::setLines(QList<AmountLine> lines)
{
    m_model->setLines(std::move(lines));
    setCurrentIndex(m_model->m_lines.isEmpty() ? 0 : 1);
}

// Refers to the model's own list, so the next setLines() changes what the caller sees; copy it to
// keep it.
const QList<AmountLine>& AmountList::lines() const
{
    return m_model->m_lines;
}

} // namespace larkmend::reports
