#pragma once
// The top layer of the reader: one recorder takes what the passes saw, as
// events, and decides every note at the end of the reading. The notes come
// out in the order of their lines, the first DataNotes::MaxKept of them kept
// and all of them counted.

#include <string>
#include <string_view>
#include <vector>

#include "base/number_parse.hpp"
#include "data/data_notes.hpp"

namespace hiscat {

class NoteRecorder {
 public:
  // Without notes nothing is recorded, but the place is still kept.
  explicit NoteRecorder(DataNotes* notes) : notes_(notes) {}
  NoteRecorder(const NoteRecorder&) = delete;
  NoteRecorder& operator=(const NoteRecorder&) = delete;

  bool wanted() const { return notes_ != nullptr; }
  // Where the reading stands, for the words of a failure.
  ReadPlace& place() { return notes_ != nullptr ? notes_->reading : scratchPlace_; }

  // A note the passes meet in the order of its line.
  void add(DataNote note);
  // A field read as a number: a note when it held none or text after it.
  void fieldRead(int line, const NumberFindings& findings, std::string_view text) {
    if (notes_ == nullptr || (findings.digits && !findings.textAfter)) return;
    add({findings.digits ? DataNote::Kind::TextAfterNumber : DataNote::Kind::NoNumber, line, 0, std::string(text)});
  }
  // Line 1 holds no number at all (a header?), though it was read as a row.
  void firstLineHoldsNoNumber() { headerLike_ = true; }
  // With -H, the first line was read past as the header.
  void headerRead() { headerRead_ = true; }
  // The rows that were left unread: after a blank line, or past the limit.
  // No note if the values were read on past its line after all.
  void rowsUnread(DataNote note) { unread_.push_back(std::move(note)); }
  // The last line any value was read from.
  void valuesReadTo(int line) { valuesReadTo_ = line; }
  // By columns: a line left out, one note for each reason (its kind and its
  // field) at the first line it met, that counts every line it left out.
  void lineLeftOut(DataNote::Kind kind, int line, int field, std::string_view text = {});

  // Writes the notes decided.
  void finish();

 private:
  DataNotes* notes_;
  ReadPlace scratchPlace_;
  bool headerLike_ = false;
  bool headerRead_ = false;
  int valuesReadTo_ = 0;
  int inOrder_ = 0;  // every note add was given, kept or not
  std::vector<DataNote> kept_;
  std::vector<DataNote> unread_;
  std::vector<DataNote> reasons_;
};

}  // namespace hiscat
