// The main window's search view: the query's lists, List, Reset and Locate, the result
// tree with its context menu, and the result grid.
#include "frmMain.h"

#include "core/DialogServices.h"
#include "core/HandlerGuard.h"
#include "core/Lookups.h"
#include "core/NodeKeys.h"
#include "platform/DbError.h"
#include "platform/MsgBox.h"
#include "platform/TreeControl.h"
#include "search/SearchTree.h"
#include "views/DataGrid.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolTip>

namespace {
const QString kQuery = QStringLiteral("QUERY");
const QString kEdit = QStringLiteral("EDIT");
constexpr int kEnter = 13;
// The date fields, from and to, and the tab that holds them.
constexpr int kDateFields[] = {1, 5};
constexpr int kAdvancedTab = 2;

// The chosen container's name, or nullopt at the all-entry.
std::optional<QString> ChosenName(const QComboBox *list)
{
    if (list->currentIndex() <= 0)
        return std::nullopt;
    return list->currentText();
}

// The list refilled with its all-entry and the live containers under `parentId`, its
// chosen container chosen again by ID. False when that container is gone (the all-entry
// is chosen instead).
bool RefillKeepingChoice(QComboBox *list, ComboLevel level, const QString &parentId)
{
    const QVariant chosen = list->currentIndex() > 0 ? list->currentData() : QVariant();
    const QString allEntry = list->itemText(0);
    list->clear();
    list->addItem(allEntry);
    FillCombo(list, level, parentId);
    const int index = chosen.isValid() ? list->findData(chosen) : 0;
    list->setCurrentIndex(std::max(index, 0));
    return index >= 0;
}

QString ChosenId(const QComboBox *list) { return IdOfComboId(list->currentData().toInt()); }
}

void frmMain::ConnectSearchView()
{
    mnuS = new QMenu(QStringLiteral("S"), this);
    mnuS->setObjectName(QStringLiteral("mnuS"));
    mnuSProp = mnuS->addAction(QStringLiteral("Properties"));
    mnuSProp->setObjectName(QStringLiteral("mnuSProp"));
    mnuSView = mnuS->addAction(QStringLiteral("View"));
    mnuSView->setObjectName(QStringLiteral("mnuSView"));
    connect(mnuSProp, &QAction::triggered, this, Guarded(this, &frmMain::mnuSProp_Click));
    connect(mnuSView, &QAction::triggered, this, Guarded(this, &frmMain::mnuSView_Click));

    // Only the user's choice runs a list's handling by itself; the cascade runs it for the
    // choices it makes.
    for (int index = 0; index < 3; ++index)
        connect(cboVobix[index], &QComboBox::activated, this, Guarded([this, index] { cboVobix_Click(index); }));
    for (int index = 0; index < 2; ++index)
        connect(cmdVobix[index], &QPushButton::clicked, this, Guarded([this, index] { cmdVobix_Click(index); }));
    connect(cmdLocate, &QPushButton::clicked, this, Guarded(this, &frmMain::cmdLocate_Click));
    for (int index = 0; index < 8; ++index) {
        txtVobix[index]->installEventFilter(this);
        connect(txtVobix[index], &QLineEdit::returnPressed, this, Guarded([this, index] { txtVobix_KeyPress(index, kEnter); }));
    }
    // A refused date stays marked until its text changes; the next List checks it again.
    for (std::size_t i = 0; i < dateMarks_.size(); ++i) {
        QLineEdit *field = txtVobix[kDateFields[i]];
        dateMarks_[i] = std::make_unique<RefusalMark>(*field);
        connect(field, &QLineEdit::textChanged, this, Guarded([mark = dateMarks_[i].get()] { mark->Unmark(); }));
    }

    TreeControl *results = ptrvwSearch[0];
    connect(results, &QTreeWidget::itemClicked, this,
            Guarded([this](QTreeWidgetItem *node) { ptrvwSearch_NodeClick(0, node, 1, 1); }));
    results->installEventFilter(this);
    results->viewport()->installEventFilter(this);
    results->viewport()->setMouseTracking(true);

    connect(tdbgrdSearch, &DataGrid::RowChange, this, Guarded(this, &frmMain::tdbgrdSearch_RowChange));
    connect(tdbgrdSearch, &DataGrid::DoubleClick, this, Guarded(this, &frmMain::tdbgrdSearch_DoubleClick));
    connect(tdbgrdSearch, &DataGrid::HeaderClick, this, Guarded(this, &frmMain::tdbgrdSearch_HeaderClick));
}

void frmMain::HandleSearchViewEvent(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::FocusIn)
        return;
    for (int index = 0; index < 8; ++index)
        if (watched == txtVobix[index])
            txtVobix_GotFocus(index);
}

SearchFields frmMain::QueryFields() const
{
    SearchFields fields;
    fields.words = txtVobix[0]->text();
    fields.dateFrom = txtVobix[1]->text();
    fields.amountFrom = txtVobix[2]->text();
    fields.ref = txtVobix[3]->text();
    fields.amountTo = txtVobix[4]->text();
    fields.dateTo = txtVobix[5]->text();
    fields.field1 = txtVobix[6]->text();
    fields.field2 = txtVobix[7]->text();
    fields.cabinet = ChosenName(cboVobix[0]);
    fields.drawer = ChosenName(cboVobix[1]);
    fields.folder = ChosenName(cboVobix[2]);
    return fields;
}

frmMain::SearchOutcome frmMain::RunSearchQuery()
{
    const WaitCursor hourglass;
    SearchTree tree{*ptrvwSearch[0], *ptrvwVobix[0], Pictures, {}};
    try {
        const int found = RunSearch(QueryFields(), tree);
        lblVobix[7]->setText(QStringLiteral("Found: %1").arg(found));
        return {tree.lastAddedKey, true};
    } catch (const DbError &error) {
        // The count of the last completed search stays.
        ReportError(error.number, QStringLiteral("Failed to retrieve the matching records."));
    }
    return {tree.lastAddedKey, false};
}

void frmMain::cboVobix_Click(int index)
{
    // The folder list is read when the query runs.
    if (index < 0 || index > 1 || Tag == kQuery)
        return;
    QComboBox *list = cboVobix[index];
    QComboBox *next = cboVobix[index + 1];
    if (list->currentIndex() > 0) {
        const QString id = ChosenId(list);
        next->clear();
        next->addItem(index == 0 ? QStringLiteral("All Drawers") : QStringLiteral("All Folders"));
        FillCombo(next, index == 0 ? ComboLevel::Drawers : ComboLevel::Folders, id);
        next->setEnabled(true);
        next->setCurrentIndex(0);
        // A choice made here runs the list's handling, as the user's would.
        cboVobix_Click(index + 1);
        return;
    }
    if (next->currentIndex() < 0)
        return;
    // The lists below go back to their all-entry and keep their entries.
    Tag = kQuery;
    for (int below = index + 1; below < 3; ++below) {
        cboVobix[below]->setCurrentIndex(0);
        cboVobix[below]->setEnabled(false);
    }
    Tag = kEdit;
}

void frmMain::RefillSearchLists()
{
    if (!RefillKeepingChoice(cboVobix[0], ComboLevel::Cabinets, QString())) {
        cboVobix_Click(0);
        return;
    }
    if (cboVobix[0]->currentIndex() <= 0)
        return;
    if (!RefillKeepingChoice(cboVobix[1], ComboLevel::Drawers, ChosenId(cboVobix[0]))) {
        cboVobix_Click(1);
        return;
    }
    if (cboVobix[1]->currentIndex() > 0)
        RefillKeepingChoice(cboVobix[2], ComboLevel::Folders, ChosenId(cboVobix[1]));
}

bool frmMain::RefuseUnreadableDates()
{
    QLineEdit *first = nullptr;
    for (std::size_t i = 0; i < dateMarks_.size(); ++i) {
        QLineEdit *field = txtVobix[kDateFields[i]];
        if (!HoldsNoDate(field->text()))
            continue;
        dateMarks_[i]->Mark(NotADateReason(field->text()));
        if (!first)
            first = field;
    }
    if (!first)
        return false;
    // The fields may be out of sight: Enter in the words runs List as well.
    SSTab1->setCurrentIndex(kAdvancedTab);
    first->setFocus();
    QToolTip::showText(first->mapToGlobal(QPoint(0, first->height())), first->toolTip(), first);
    return true;
}

void frmMain::EmptySearchGrid() { GetDocsForDoc(NodeKey::kNoItem, tdbgrdSearch, lblVobix[4], lblVobix[5]); }

void frmMain::cmdVobix_Click(int index)
{
    TreeControl *results = ptrvwSearch[0];
    if (index == 0) {
        if (RefuseUnreadableDates())
            return;
        results->ClearNodes();
        const SearchOutcome outcome = RunSearchQuery();
        if (QTreeWidgetItem *node = results->Find(outcome.lastAddedKey)) {
            results->SelectNode(outcome.lastAddedKey);
            ptrvwSearch_NodeClick(0, node, 0, 0);
        } else if (outcome.completed) {
            // Nothing found shows nothing, rather than what an earlier search found; a failed
            // search leaves the grid with its count.
            EmptySearchGrid();
        }
        return;
    }
    if (index != 1 || !SearchViewShown())
        return;
    // Every query field, the user fields included: a field left filled would go on
    // narrowing the next List while its tab is out of sight.
    for (QLineEdit *field : txtVobix)
        field->clear();
    cboVobix[0]->setCurrentIndex(0);
    cboVobix_Click(0);
    SSTab1->setCurrentIndex(0);
    txtVobix_GotFocus(0);
    txtVobix[0]->setFocus();
    results->ClearNodes();
    adatSearch->SetRecordset(nullptr);
    EmptySearchGrid();
    lblVobix[7]->setText(QStringLiteral("Found: 0"));
}

void frmMain::cmdLocate_Click()
{
    const QString key = ptrvwSearch[0]->SelectedKey();
    QTreeWidgetItem *node = ptrvwVobix[0]->Find(key);
    if (key.isEmpty() || !node)
        return;
    ptrvwVobix[0]->SelectNode(key);
    TreeViewClick(0, node);
    gsngTabX = 700;
    gsngTabY = 75;
    Image2_Click();
}

void frmMain::txtVobix_GotFocus(int index)
{
    if (index >= 0 && index < 8)
        SelectAllText(txtVobix[index]);
}

void frmMain::txtVobix_KeyPress(int index, int keyAscii)
{
    // Enter in the user fields runs nothing.
    if (index >= 0 && index <= 5 && keyAscii == kEnter)
        cmdVobix_Click(0);
}

void frmMain::TVSearchClick(int iIdx, QTreeWidgetItem *sNode) { ptrvwSearch_NodeClick(iIdx, sNode, 0, 0); }

void frmMain::ptrvwSearch_NodeClick(int index, QTreeWidgetItem *node, double, double)
{
    if (index != 0 || !node)
        return;
    tdbgrdVobix->hide();
    tdbgrdSearch->show();
    OpenNode(ptrvwSearch[0], tdbgrdSearch, node, true);
}

void frmMain::ptrvwSearch_KeyUp(int index, int keyCode, Qt::KeyboardModifiers)
{
    if (index != 0)
        return;
    tdbgrdVobix->hide();
    tdbgrdSearch->show();
    TreeControl *results = ptrvwSearch[0];
    QTreeWidgetItem *node = results->SelectedNode();
    // The tree has moved its selection already.
    if (node && (keyCode == Qt::Key_Up || keyCode == Qt::Key_Down) && !OpenNode(results, tdbgrdSearch, node, false))
        return;
    results->setFocus();
}

void frmMain::ptrvwSearch_MouseMove(int index, Qt::KeyboardModifiers shift, double x, double y)
{
    if (index == 0)
        moHotNode.Track(ptrvwSearch[0], shift, x, y);
}

void frmMain::ptrvwSearch_NodeRightClick(int index, QTreeWidgetItem *node, double x, double y)
{
    if (index != 0 || !node)
        return;
    tdbgrdVobix->hide();
    tdbgrdSearch->show();
    ptrvwSearch[0]->SelectNode(TreeControl::KeyOf(node));
    ptrvwSearch_NodeClick(0, node, x, y);
    // Refused: neither the node nor what it lies in opens.
    if (TreeControl::InsideLock(node))
        return;
    mnuSProp->setEnabled(true);
    mnuSView->setEnabled(NodeKey::Suffix(TreeControl::KeyOf(node)) == u"O");
    mnuS->popup(QCursor::pos());
}

// Containers are shown, not edited, from here.
void frmMain::mnuSProp_Click() { OpenItemProperties(ptrvwSearch[0]->SelectedKey(), true); }

void frmMain::mnuSView_Click()
{
    if (NodeKey::Suffix(ptrvwSearch[0]->SelectedKey()) == u"O")
        cmdTBarBtns_Click(9);
}

void frmMain::tdbgrdSearch_DoubleClick() { GridDoubleClick(tdbgrdSearch); }

void frmMain::tdbgrdSearch_HeaderClick(int column) { SortGrid(adatSearch, column); }

void frmMain::tdbgrdSearch_RowChange() { GridRowChange(tdbgrdSearch, ptrvwSearch[0], lblVobix[4], lblVobix[5]); }
