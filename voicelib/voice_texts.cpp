// The Russian and English blocks of CalvineRLib's string table.
#include "voicelib/voice_texts.h"

#include <map>

namespace vessari::voice {
namespace {

// Each id holds both languages side by side; the strings are literals, so the pointers stay valid.
struct Pair {
    const char* russian;
    const char* english;
};

// Several entries are printf-style formats (%d, %.1f, %.1g, %s), two are file filters of
// description and pattern separated by |, and 50 to 52 and 60 to 62 are numbered three-line hint
// groups.
const std::map<int, Pair>& table() {
    // Built once on the first call as a function-local static; ids not listed, such as 10, 15 or
    // 53 to 59, read as an empty string.
    static const std::map<int, Pair> texts = {
        {0, {"Язык программы - Русский", "Program Language - English"}},
        {1, {"CalvineRLib, вер. 1.05", "CalvineRLib, v. 1.05"}},
        {2, {"Примеры", "Examples"}},
        {3, {"Примеры сообщений", "Message examples"}},
        {4, {"Выбрать", "Choose"}},
        {5, {"Закрыть", "Close"}},
        {6, {"Список строк", "Phrase list"}},
        {7, {"Диктор", "Dictor"}},
        {8, {"Пауза %.1g сек.", "Pause %.1g sec."}},
        {9, {" Сообщение %.1f сек. ", " Message %.1f sec. "}},
        {11,
         {"Файлы сообщений (*.mes)|*.mes|Все файлы (*.*)|*.*",
          "Message files (*.mes)|*.mes|All files (*.*)|*.*"}},
        {12, {"Сообщение", "Message"}},
        {13, {"Всего/Свободно", "Total/Available"}},
        {14, {"Длительность", "Duration"}},
        {16, {"Calvine-R", "Calvine-R"}},
        {17, {"Записать сообщения в устройство?", "Write message into device?"}},
        {18, {"Записать сообщение в устройство?", "Write message into device?"}},
        {19, {"Конструирование", "Construction"}},
        {20, {"Программирование", "Programming"}},
        {21, {"Файлы банков (*.bnk)|*.bnk", "Bank files (*.bnk)|*.bnk"}},
        {22, {"TOVN", "TOVN"}},
        {23, {"Первый", "First"}},
        {24, {"Второй", "Second"}},
        {25, {"Третий", "Third"}},
        {26, {"Очистить память устройства", "Clear device memory"}},
        {27, {"Удалить последнее сообщение", "Remove last message"}},
        {28, {"Осталось %d сек.", "%d sec.is left"}},
        {29, {"Прослушать", "Play"}},
        {30, {"Остановить воспроизведение", "Stop playback"}},
        {31, {"Сохранить сообщение в файл", "Save the message to a file"}},
        {32, {"Удалить", "Remove"}},
        {33, {"На уровень вверх", "Up one level"}},
        {34, {"Каталог программы", "Program folder"}},
        {35, {"Рабочий стол", "Desktop"}},
        {36, {"Сохранить банк в файл", "Save the bank to a file"}},
        {37, {"Записать сообщения в устройство", "Write the messages into the device"}},
        {38, {"Скопировать сообщения устройства", "Copy the device's messages"}},
        {39, {"COM-порт", "COM port"}},
        {40, {"Не найден каталог", "Catalog is not found"}},
        {41, {"Больше не показывать это сообщение", "Not to show this message again"}},
        {42, {"Проводник", "Explorer"}},
        {43, {"Неправильный формат файла", "Wrong file format"}},
        {44, {"Общая длина не может превышать 32 секунды", "Total duration can't exceed 32 sec."}},
        {45, {"%d/%d сек.", "%d/%d sec."}},
        {46, {"%d сек.", "%d sec."}},
        {47, {"Нет свободной памяти", "No memory available"}},
        {48, {"Недостаточно памяти для записи", "Low memory to write"}},
        {49, {"Не удалось записать файл", "The file could not be written"}},
        {50,
         {"1. Выберите фразы в списке строк двойным щелчком или перетащите их в сообщение.",
          "1. Pick phrases in the phrase list with a double click or drag them into the message."}},
        {51,
         {"2. Прослушайте сообщение и выберите паузу между фразами.",
          "2. Listen to the message and choose the pause between phrases."}},
        {52,
         {"3. Сохраните сообщение в файл и перейдите к программированию.",
          "3. Save the message to a file and go on to programming."}},
        {60,
         {"1. Перетащите файлы сообщений из проводника в список \"Компьютер\".",
          "1. Drag message files from the explorer into the computer list."}},
        {61,
         {"2. Выберите COM-порт, к которому подключено устройство.",
          "2. Choose the COM port the device is connected to."}},
        {62,
         {"3. Нажмите \">>>\", чтобы записать сообщения в устройство.",
          "3. Press \">>>\" to write the messages into the device."}},
        {80, {"<Назад", "<Back"}},
        {81, {"Вперед>", "Forward>"}},
        {82, {"Банк памяти", "Memory bank"}},
        {83, {"Компьютер", "Computer"}},
        {84, {"Устройство не подключено", "Device is not connected"}},
        {85, {"Отмена", "Cancel"}},
        {86, {"Нет связи с устройством", "No link with device"}},
        {87, {"Содержимое памяти устройства", "Device memory"}},
        {88, {" V%d.%.2d", " V%d.%.2d"}},
        {89, {"Вы действительно хотите удалить\n\rфайл \"%s\" ?", "Delete file \"%s\" ?"}},
        {90, {"Удаление файла", "Deleting a file"}},
        {91, {"Справка", "Help"}},
        {92, {"Проверить наличие новых версий программы\n\rможно на сайте ", "Show new version\n\r"}},
    };
    // A reference to the one static map, valid for the rest of the program.
    return texts;
}

}  // namespace

// Base 0 reads the Russian column and base 500 the English one, by the same id; example: base 500
// and id 42 give "Explorer".
std::string voiceText(int base, int id) {
    const auto& texts = table();
    if (base == 0) {
        // The map holds ids below 100 only, so base 0 or 500 with an id like 542 gives an empty
        // string.
        const auto it = texts.find(id);
        return it == texts.end() ? std::string() : it->second.russian;
    }
    if (base == 500) {
        const auto it = texts.find(id);
        return it == texts.end() ? std::string() : it->second.english;
    }
    // Another stored base: the ids the table holds are 0-99 and 500-599.
    const int at = base + id;
    // Example: base 100 with id 420 gives 520, read as English id 20, "Programming"; base 450 with
    // id 60 gives 510, English id 10, which is not in the table, so an empty string.
    if (at >= 0 && at < 100) return voiceText(0, at);
    if (at >= 500 && at < 600) return voiceText(500, at - 500);
    // Sums outside 0 to 99 and 500 to 599 give an empty string; the recursive calls above use base
    // 0 or 500, so they return without recursing again.
    return {};
}

}  // namespace vessari::voice
