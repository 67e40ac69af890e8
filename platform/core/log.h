#pragma once
// The debug log: every line goes to the trace and, when echo is on (--verbose), to standard
// error. Recent lines are kept for tests and the on-screen console. Warnings are lines the
// player must see (progress at risk, sound off): they reach standard error even with echo off.

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace tr {

class Trace;

class Log {
 public:
  static constexpr size_t kKeep = 4096;

  // The last kKeep lines, oldest first, in a ring of kept strings: a line written in play takes
  // the room of the one it replaces, so logging allocates nothing once the ring has gone round.
  class Recent {
   public:
    class Iterator {
     public:
      using iterator_category = std::forward_iterator_tag;
      using value_type = std::string;
      using difference_type = std::ptrdiff_t;
      using pointer = const std::string*;
      using reference = const std::string&;
      Iterator() = default;
      Iterator(const Recent& r, size_t i) : recent_(&r), i_(i) {}
      reference operator*() const { return (*recent_)[i_]; }
      pointer operator->() const { return &(*recent_)[i_]; }
      Iterator& operator++() {
        ++i_;
        return *this;
      }
      Iterator operator++(int) {
        Iterator was = *this;
        ++i_;
        return was;
      }
      bool operator==(const Iterator& o) const { return i_ == o.i_; }

     private:
      const Recent* recent_ = nullptr;
      size_t i_ = 0;
    };
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    const std::string& operator[](size_t i) const { return lines_[(first_ + i) % kKeep]; }
    const std::string& back() const { return (*this)[count_ - 1]; }
    Iterator begin() const { return {*this, 0}; }
    Iterator end() const { return {*this, count_}; }

   private:
    friend class Log;
    void push(std::string_view line);
    void clear() { first_ = count_ = 0; }
    std::vector<std::string> lines_;  // kKeep once the first line is written
    size_t first_ = 0, count_ = 0;
  };

  explicit Log(Trace& trace) : trace_(trace) {}
  void write(std::string_view line);
  void warn(std::string_view line);
  void setEcho(bool on) { echo_ = on; }
  // Off where the caller shows the recent lines itself.
  void setWarningEcho(bool on) { warningEcho_ = on; }
  const Recent& recent() const { return recent_; }
  bool contains(std::string_view line) const;
  size_t count(std::string_view line) const;
  void clearRecent() { recent_.clear(); }

 private:
  Trace& trace_;
  bool echo_ = false;
  bool warningEcho_ = true;
  Recent recent_;
};

}  // namespace tr
