// Mirrant's texts, Russian as the program speaks them.
#pragma once

namespace vessari::clone_texts {

// The window's own caption. Message boxes take kAppTitle, which quotes the name.
inline constexpr char kWindowCaption[] = "Утилита клонирования Mirrant";
// The caption of every message box that names no other.
inline constexpr char kAppTitle[] = "Утилита клонирования \"Mirrant\"";

// The four page titles: start, stage 1, stage 2 and the end of work.
inline constexpr char kPageStart[] = "Старт";
inline constexpr char kPageStage1[] = "Этап 1";
inline constexpr char kPageStage2[] = "Этап 2";
inline constexpr char kPageEnd[] = "Завершение работы";

// The start page: the two stages, the full clearing of expander 1 in stage 1, and the warning not
// to cut power or the link while reading. Each \r\n pair breaks a line.
inline constexpr char kIntroduction[] =
    "\r\nУтилита клонирования расширителей \"Mirrant\" предназначена для создания точной копии свойств "
    "расширителя радиосистемы \"Vessari\" (клонирования свойств расширителя). Операция клонирования может "
    "быть "
    "полезна для замены одного из расширителей другим.\r\nОперация клонирования выполняется в два "
    "этапа:\r\n1 "
    "этап.\r\nК компьютеру подключается расширитель, из которого будут считаны его настройки (расширитель "
    "1). "
    "Из расширителя 1 считываются все его настройки, расширитель при этом подвергается полной очистке.\r\n "
    "\r\n2 этап.\r\nК компьютеру подключается расширитель, в который будут загружены ранее считанные "
    "настройки "
    "(расширитель 2). Считанные настройки загружаются в расширитель 2.\r\n \r\nВнимание! Во время выполнения "
    "операции считывания недопустимо отключение питания расширителя или его отключение от компьютера. Это "
    "приведёт к полной либо частичной потере настроек.";
// The start page's question, answered with kYes or kNo.
inline constexpr char kQuestion[] = "Выполнить операцию клонирования?";
inline constexpr char kYes[] = "Да";
inline constexpr char kNo[] = "Нет";
inline constexpr char kNext[] = "Далее >>";

// Stage 1's page: it warns that expander 1's settings are deleted once read and asks for it on the
// chosen port, then the "Далее" button.
inline constexpr char kStage1Text[] =
    "Сейчас будут произведены чтение и очистка свойств расширителя 1, все содержащиеся в нём настройки после "
    "чтения будут удалены. Во время чтения настроек отключать расширитель от компьютера или выключать его "
    "питание НЕДОПУСТИМО. Это приведёт к потере настроек расширителя.\r\nПодключите расширитель 1 к "
    "выбранному "
    "вами СОМ-Порту компьютера и нажмите кнопку \"Далее\".";
inline constexpr char kPortGroup[] = "COM-Порт";
inline constexpr char kCodeGroup[] = "Код доступа";
inline constexpr char kDefaultCode[] = "По умолчанию";
inline constexpr char kPortHint[] = "Выберите СОМ-Порт к которому подключён расширитель";
// kCodeHintStart and kCodeHintEnd bracket the default access code in the code hint.
inline constexpr char kCodeHintStart[] = "Наберите код доступа к расширителю (по умолчанию код - ";
inline constexpr char kCodeHintEnd[] = ")";

// Stage 2's page, after stage 1 has read the settings.
inline constexpr char kStage2Text[] =
    "Чтение настроек расширителя успешно завершено.\r\nПодключите расширитель 2 к СОМ-Порту вашего "
    "компьютера и "
    "нажмите \"Далее\".";
// The end page; it points to the kExit button.
inline constexpr char kEndText[] =
    "Запись настроек в расширитель 2 завершена.\r\nДля выхода намите \"Выход\".";
inline constexpr char kExit[] = "Выход";

// Status texts of the stages.
inline constexpr char kStatusConnecting[] = "Установка связи";
// Statuses set during the identity reading, stage 1's reading and clearing, and stage 2's writing.
inline constexpr char kStatusReadingType[] = "Чтение типа расширителя";
inline constexpr char kStatusReading[] = "Чтение настроек расширителя 1";
inline constexpr char kStatusWriting[] = "Запись настроек в расширитель 2";
// Suffixes for completion: the neuter form suits "чтение", the feminine form "запись".
inline constexpr char kStage1Done[] = " завершено";
inline constexpr char kStage2Done[] = " завершена";

// Messages.
inline constexpr char kCodeNotFourDigits[] = "Код доступа должен быть четырехзначным!";
// readSource and writeTarget pass these to fail(): kWrongCode when a login or the first code
// change is refused, kNoAnswer when attempts run out.
inline constexpr char kWrongCode[] = "Неверный код доступа";
inline constexpr char kNoAnswer[] = "Нет ответа от расширителя";
// open() shows kPortFailedStart, the port's name, kPortFailedEnd, a newline and the port's failure
// reason, captioned kErrorCaption.
inline constexpr char kPortFailedStart[] = "Невозможно открыть ";
inline constexpr char kPortFailedEnd[] = "! Возможно, ресурс используется другой программой.";
inline constexpr char kErrorCaption[] = "Ошибка";
// Captions the yes-or-no question of targetMayBeWritten.
inline constexpr char kConfirmCaption[] = "Подтверждение";
// Followed by two hex digits of the target's first byte, then kProgrammedEnd, whose leading "xx"
// completes the system code shown: a first byte of 0x12 reads "12xx".
inline constexpr char kProgrammedStart[] = "Расширитель был запрограммирован для работы в системе с кодом \"";
inline constexpr char kProgrammedEnd[] =
    "xx\". Все содержащиеся в нем настройки будут удалены. Продолжить?     ";
// The question on closing, captioned kCloseCaption.
inline constexpr char kCloseQuestion[] =
    "Вы уверены что хотите закрыть утилиту? Все собранные данные будут потеряны! ";
inline constexpr char kCloseCaption[] = "Подтверждение закрытия";
inline constexpr char kDamagedFile[] = "Файл повреждён!!!";
// The filter of the clone file dialogs.
inline constexpr char kFileFilter[] = "Clone Files (*.cln)";

// Our own texts, where the program must say what the original left unsaid.
inline constexpr char kFileTooLong[] = "Файл слишком большой и не может быть файлом клонирования!";
inline constexpr char kSaveFailed[] = "Не удалось записать файл ";
// Stage 1 read every block but could not finish clearing. "Нет" repeats stage 1; with a complete
// image held, readSource then only clears.
inline constexpr char kGoToStage2[] =
    "Настройки расширителя 1 считаны полностью, но его очистка не завершена.\r\nПерейти к этапу 2? (\"Нет\" "
    "- "
    "повторить этап 1, считанные настройки сохраняются.)";
// Warnings that addWarning joins with \r\n when codeTaken or restart is not confirmed. The stage
// still reports Done.
inline constexpr char kSourceCodeUnconfirmed[] =
    "Расширитель 1 не подтвердил смену кода доступа: код доступа по умолчанию может быть не установлен.";
inline constexpr char kSourceRestartUnconfirmed[] = "Расширитель 1 не подтвердил перезапуск.";
inline constexpr char kTargetCodeUnconfirmed[] =
    "Расширитель 2 не подтвердил смену кода доступа: новый код доступа может быть не установлен.";
inline constexpr char kTargetRestartUnconfirmed[] = "Расширитель 2 не подтвердил перезапуск.";
// A block that reads back otherwise than it was written, each time it was written: "... 0x6040 ...".
inline constexpr char kSourceBlockNotClearedStart[] = "Расширитель 1 не очищен: блок по адресу 0x";
inline constexpr char kSourceBlockNotClearedEnd[] =
    " после записи содержит прежние данные, запись в расширитель не выполнена.";
// The target's counterpart, for a block that writeImage could not prove written.
inline constexpr char kTargetBlockNotWrittenStart[] =
    "Запись в расширитель 2 не выполнена: блок по адресу 0x";
inline constexpr char kTargetBlockNotWrittenEnd[] = " после записи содержит другие данные.";
inline constexpr char kLoadHint[] = "Загрузить считанные настройки из файла клонирования";
inline constexpr char kSaveHint[] = "Сохранить считанные настройки в файл клонирования";
inline constexpr char kFileExistsStart[] = "Файл ";
inline constexpr char kFileExistsEnd[] = " уже существует. Заменить его?";
// For a CloneCipher setting that parseCloneKey rejects: it needs exactly 120 hex digits.
inline constexpr char kKeyUnusableStart[] = "Параметр CloneCipher в файле ";
inline constexpr char kKeyUnusableEnd[] =
    " неверен: нужны 120 шестнадцатеричных цифр. Исправьте или удалите его и запустите утилиту снова.";
// From isImageSource, when the memory size differs or the first block is neither the image's nor
// the blank one. This check comes before any clearing.
inline constexpr char kOtherSource[] =
    "К компьютеру подключён не расширитель 1: его настройки не совпадают со считанными. Расширитель не "
    "изменён.";
// For replaceImage's OtherKind: the file's stored top differs from the size of expander 1's
// memory.
inline constexpr char kFileOfOtherKind[] =
    "Файл клонирования сделан с расширителя другого типа, чем расширитель 1: объём памяти настроек не "
    "совпадает. Файл не загружен, настройки в памяти утилиты не изменены.";
// From targetTakesImage, before anything is written.
inline constexpr char kOtherKind[] =
    "Расширитель 2 другого типа, чем расширитель 1: объём памяти настроек не совпадает. Расширитель 2 не "
    "изменён.";

}  // namespace vessari::clone_texts
