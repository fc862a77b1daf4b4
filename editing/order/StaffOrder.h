#pragma once
// The display order of one unit's staff: the list the clerk rearranges (one place at a time, or
// in one step beside the person of a typed key) and its save, which numbers the persons 1, 2,
// 3 .. in list order. Nothing is written before the save.

#include "Db.h"
#include "Notifier.h"
#include "StaffRecords.h"

#include <QString>

#include <vector>

namespace kav::order {

class StaffOrder {
  public:
    struct Item {
        QString storedKey;
        QString key;
        QString name;
        // As the list shows it: the key, "----", the name.
        QString text() const { return key + QStringLiteral("----") + name; }
    };

    StaffOrder(Db& db, Notifier& notifier) : m_db(db), m_notifier(notifier) {}

    // Lists the unit's persons by 排序 and then key; nothing selected. False (the error shown)
    // when the list could not be read.
    bool load(const QString& unitCode);
    const QString& unitCode() const { return m_unitCode; }
    const std::vector<Item>& items() const { return m_items; }
    int count() const { return int(m_items.size()); }
    // Whether there is anything to save.
    bool canSave() const { return !m_items.empty(); }

    // -1 for none.
    int selected() const { return m_selected; }
    void select(int row);
    // The name the name box shows for the selected item: the item's text from its tenth
    // character on.
    QString selectedName() const;

    // Selects the first item whose text holds the trimmed text (an empty text matches the first
    // item). False when none does; the selection then stays.
    bool find(const QString& text);
    // Puts the selected person beside the person of the typed key (digits; 45 stands for
    // 00045): before that person when moving up the list, after when moving down. False, with
    // nothing moved, for an empty or non-numeric key, a key nobody in the list holds, no
    // selection or a list of fewer than two.
    bool insertAt(const QString& typedKey);
    // One place up or down; false when nothing moved.
    bool up();
    bool down();

    // Writes the list positions as 排序 (one transaction) and lists the unit again. False, with
    // the error shown and the list as it was, when a statement failed.
    bool save();

    // The five-digit key a typed key names, or empty when the text is not a whole number.
    static QString NormalizeKey(const QString& typed);

  private:
    void move(int from, int to);

    Db& m_db;
    Notifier& m_notifier;
    QString m_unitCode;
    std::vector<Item> m_items;
    int m_selected = -1;
};

} // namespace kav::order
