/*
 * Builds the gallery window from three page widgets filled with fixed sample data: a property grid
 * of settings, a loops table and an outputs table. Helpers in the anonymous namespace each fill
 * one widget. The constructor calls them, names the widgets and places them in a two-column grid
 * layout. OpenCheckList then reaches into the filled loops table and replays a double click on one
 * cell, so it must run after construction.
 */
#include "GalleryWindow.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QTableWidget>

#include "widgets/EditableList.h"
#include "GalleryIcons.h"
#include "widgets/ImageBar.h"
#include "widgets/PropertyGrid.h"

namespace {

// Returns the 32 names COM1 to COM32; the port row selects index 0, COM1.
QStringList Ports() {
    QStringList ports;
    for (int n = 1; n <= 32; ++n) {
        ports.append(QStringLiteral("COM%1").arg(n));
    }
    return ports;
}

// A connection field's row id: 2^31 + parameter * 2^16 + field, as a signed 32-bit number.
qint32 FieldId(int parameter, int field) {
    // For parameter 515 and field 0 this is 0x80000000 + 0x02030000 = 0x82030000, whose top bit
    // makes the id negative, apart from the positive ids of the other rows; field must stay below
    // 65536 or it carries into the parameter bits.
    return static_cast<qint32>(0x80000000u + (static_cast<quint32>(parameter) << 16) +
                               static_cast<quint32>(field));
}

// The trailing number of each list row indexes its choices, e.g. 5 picks 9600 from the speed list
// and 2 the third channel.
void FillGrid(CPropertyGrid* grid) {
    grid->SetCaptionWidth(200);
    grid->AddCategory(1000, "Общие настройки");
    grid->AddListRow(
        1, "Используемый канал",
        {"Соединение через адаптер", "Соединение через TCP/IP сервера ПЦН",
         "Соединение через канал DATA", "Соединение через USB", "Соединение через TCP/IP"},
        2);
    grid->AddCategory(2000, "Параметры соединения");
    grid->AddListRow(6, "Порт", Ports(), 0);
    grid->AddListRow(7, "Скорость",
                     {"300", "600", "1200", "2400", "4800", "9600", "14400", "19200", "38400",
                      "57600", "115200"},
                     5);
    grid->AddEditRow(8, "Строка инициализации", "AT&F");
    grid->AddCategory(515, "Подключение 1");
    grid->AddEditRow(FieldId(515, 0), "Адрес", "192.0.2.10");
    grid->AddEditRow(FieldId(515, 1), "Порт (начало диапазона)", "5000");
    grid->AddEditRow(FieldId(515, 2), "Порт (окончание диапазона)", "5010");
    grid->AddCategory(4352, "Тестирование канала");
    grid->AddEditRow(4353, "Период тестирования, мин", "60");
    grid->AddCheckRow(4354, "Контроль тампера", true);
}

const QList<CListChoice> kTypes = {{"Охранный", 0}, {"Пожарный", 1}};
const QList<CListChoice> kStrategies = {{"Дымовой, без перезапроса", 0},
                                        {"Дымовой, c перезапросом", 1},
                                        {"Тепловой", 2},
                                        {"Ручной извещатель", 3}};

// Builds four columns with the first in bold, adds six sample loops, then adds two icon groups to
// the table's image bar.
void FillLoops(CEditableList* list) {
    const QList<CListOption> flags = {
        {"65 мс", MakeSampleIcon(QColor(0x2e, 0x7d, 0x32), "6")},
        {"Задержка", MakeSampleIcon(QColor(0xef, 0x6c, 0x00), "З")},
        {"Автовзятие", MakeSampleIcon(QColor(0x15, 0x65, 0xc0), "А")},
        {"Круглосуточный", MakeSampleIcon(QColor(0x6a, 0x1b, 0x9a), "К")},
        {"Тихая тревога", MakeSampleIcon(QColor(0x54, 0x6e, 0x7a), "Т")}};
    const QIcon security = MakeSampleIcon(QColor(0x15, 0x65, 0xc0), "О");
    const QIcon fire = MakeSampleIcon(QColor(0xc6, 0x28, 0x28), "П");

    list->AddColumn("Шлейф", 70);
    list->AddColumn("Тип", 120);
    list->AddColumn("Стратегия реагирования", 200);
    list->AddColumn("Флаги", 200);
    list->SetBoldColumn(0);
    // fire picks the icon and type index, strategy is read only for fire loops, and flags holds
    // positions in the flags list, 0 to 4.
    const struct {
        bool fire;
        int strategy;
        QList<int> flags;
    } loops[] = {{false, 0, {1, 4}}, {true, 2, {}}, {false, 0, {2, 3}},
                 {false, 0, {}},     {true, 0, {}}, {false, 0, {0}}};
    for (const auto& loop : loops) {
        // Labels count on from 9 by the current row count, so an empty list gets labels 9 to 14.
        const int row = list->AddRow(QString::number(list->GetRowCount() + 9), 259);
        list->SetRowIcon(row, loop.fire ? fire : security);
        list->SetCellCombo(row, 1, kTypes, loop.fire ? 1 : 0);
        // A fire loop gets a strategy combo and an empty check list; a security loop leaves the
        // strategy cell unset and gets the five flags, where e.g. {1, 4} refers to Задержка and
        // Тихая тревога.
        if (loop.fire) {
            list->SetCellCombo(row, 2, kStrategies, loop.strategy);
            list->SetCellCheckList(row, 3, {}, {});
        } else {
            list->SetCellCheckList(row, 3, flags, loop.flags);
        }
    }

    CImageBar* bar = list->GetImageBar();
    bar->AddGroup({{MakeSampleIcon(QColor(0x61, 0x61, 0x61), "Д"),
                    MakeSampleIcon(QColor(0xc6, 0x28, 0x28), "Т"),
                    MakeSampleIcon(QColor(0xef, 0x6c, 0x00), "Р")},
                   1,
                   0,
                   {"Датчик дыма", "Датчик тепла", "Ручной извещатель"}});
    bar->AddGroup({{MakeSampleIcon(QColor(0x15, 0x65, 0xc0), "С"),
                    MakeSampleIcon(QColor(0x2e, 0x7d, 0x32), "Л")},
                   2,
                   0,
                   {"Сирена", "Лампа"}});
    bar->show();
}

// Row ids count from 1025 by row count; the fourth column is created as a check column, which
// SetChecked then sets.
void FillOutputs(CEditableList* list) {
    const QList<CListChoice> durations = {{"Постоянно", 0},  {"1 минута", 60},   {"5 минут", 300},
                                          {"10 минут", 600}, {"20 минут", 1200}, {"30 минут", 1800},
                                          {"1 час", 3600}};
    list->AddColumn("Выход", 50);
    list->AddColumn("Стратегия", 200);
    list->AddColumn("Продолжительность", 160);
    list->AddColumn("Контроль", 65, EListCell::Check);
    const struct {
        const char* name;
        const char* tactic;
        int strategy;
        int duration;  // -1: none
        bool control;
    } outputs[] = {{"R", "Сирена", 0, 2, true},
                   {"D", "Лампа <Неисправность>", 0, -1, false},
                   {"L", "Лампа <Режим>", 1, 1, true}};
    for (const auto& output : outputs) {
        const int row = list->AddRow(output.name, 1025 + list->GetRowCount());
        // The first choice carries the row index as its value, so it differs per output; strategy
        // 1 on the L row selects Удаленное управление instead.
        list->SetCellCombo(row, 1,
                           {{output.tactic, row}, {"Удаленное управление", 3}, {"Пожар", 11}},
                           output.strategy);
        // duration indexes durations, e.g. 2 is 5 минут with value 300; -1 leaves dashes as plain
        // text instead of a combo.
        if (output.duration >= 0) {
            list->SetCellCombo(row, 2, durations, output.duration);
        } else {
            list->SetText(row, 2, "--------");
        }
        list->SetChecked(row, 3, output.control);
    }
}

// The label has no parent until the layout adds it and reparents it to the window.
QLabel* Title(const QString& text) {
    auto* label = new QLabel(text);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

}  // namespace

CGalleryWindow::CGalleryWindow()
    : grid_(new CPropertyGrid), loops_(new CEditableList), outputs_(new CEditableList) {
    setWindowTitle("Виджеты страниц");
    FillGrid(grid_);
    FillLoops(loops_);
    FillOutputs(outputs_);
    grid_->setAccessibleName("Настройки");
    loops_->setAccessibleName("Конфигурация шлейфов");
    outputs_->setAccessibleName("Выходы управления");

    // The grid spans rows 1 to 3 of column 0 while the right column alternates titles and tables;
    // the stretches split the width 4:6 and the two tables' heights 3:2.
    auto* layout = new QGridLayout(this);
    layout->addWidget(Title("Настройки"), 0, 0);
    layout->addWidget(grid_, 1, 0, 3, 1);
    layout->addWidget(Title("Конфигурация шлейфов"), 0, 1);
    layout->addWidget(loops_, 1, 1);
    layout->addWidget(Title("Выходы управления"), 2, 1);
    layout->addWidget(outputs_, 3, 1);
    layout->setColumnStretch(0, 4);
    layout->setColumnStretch(1, 6);
    layout->setRowStretch(1, 3);
    layout->setRowStretch(3, 2);
    resize(1120, 560);
}

void CGalleryWindow::OpenCheckList() {
    // Targets the centre of row 0, column 3 in the first QTableWidget among the loop list's
    // children, the first loop's flags cell.
    auto* table = loops_->findChild<QTableWidget*>();
    QWidget* viewport = table->viewport();
    const QPoint at = table->visualRect(table->model()->index(0, 3)).center();
    const QPoint global = viewport->mapToGlobal(at);
    // Replays the press, release, double click, release order of a real double click; the left
    // button is held during press and double click and none after each release, and sendEvent
    // handles each event before returning.
    const QEvent::Type clicks[] = {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                   QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease};
    for (QEvent::Type type : clicks) {
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, global, Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    }
}
