#pragma once
// A person's rows of one kind in their order, seen in place in a loaded history (no copy made) or
// held as a plain list (rows read from the tables, or built by a rule). The rules that walk rows
// take a view, so that they read the same whichever gave it.

#include <QtGlobal>

#include <cstddef>
#include <utility>
#include <vector>

namespace kav {

// One row of a history with its place in the order of entry (PersonHistory).
template <class RowT> struct HistoryEntry {
    qint64 id = 0;
    RowT row;
};

// A view of a history holds until that kind of row is next written: a rule that writes while it
// walks the rows takes a copy instead.
template <class RowT> class RowsView {
  public:
    using Entries = std::vector<HistoryEntry<RowT>>;
    explicit RowsView(const Entries& entries) : m_entries(&entries) {}
    explicit RowsView(const std::vector<RowT>& rows) : m_plain(&rows) {}
    explicit RowsView(std::vector<RowT>&& rows) : m_owned(std::move(rows)) {}
    RowsView(const RowsView&) = delete;
    RowsView& operator=(const RowsView&) = delete;

    std::size_t size() const { return m_entries ? m_entries->size() : plain().size(); }
    bool empty() const { return size() == 0; }
    const RowT& operator[](std::size_t i) const { return m_entries ? (*m_entries)[i].row : plain()[i]; }
    const RowT& back() const { return (*this)[size() - 1]; }

    class Iterator {
      public:
        Iterator(const RowsView* view, std::size_t at) : m_view(view), m_at(at) {}
        const RowT& operator*() const { return (*m_view)[m_at]; }
        Iterator& operator++() {
            ++m_at;
            return *this;
        }
        bool operator==(const Iterator& other) const { return m_at == other.m_at; }

      private:
        const RowsView* m_view;
        std::size_t m_at;
    };
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, size()}; }

  private:
    const std::vector<RowT>& plain() const { return m_plain ? *m_plain : m_owned; }
    const Entries* m_entries = nullptr;
    const std::vector<RowT>* m_plain = nullptr;
    std::vector<RowT> m_owned;
};

} // namespace kav
