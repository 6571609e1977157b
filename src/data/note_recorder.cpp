/*
 * Collects notes in three lists while a file is read, then merges them at the end into one list
 * sorted by line, cut to a maximum, beside the full count.
 */
#include "data/note_recorder.hpp"

#include <algorithm>
#include <utility>

namespace hiscat {

void NoteRecorder::add(DataNote note) {
  if (notes_ == nullptr) return;
  // The notes come in the order of their lines, so those past the first
  // MaxKept are only counted.
  ++inOrder_;
  if (kept_.size() < DataNotes::MaxKept) kept_.push_back(std::move(note));
}

void NoteRecorder::lineLeftOut(DataNote::Kind kind, int line, int field, std::string_view text) {
  if (notes_ == nullptr) return;
  for (DataNote& reason : reasons_) {
    if (reason.kind == kind && reason.detail == field) {
      ++reason.lines;
      return;
    }
  }
  // The text is that of the first line met; later lines with the same kind and field only raise
  // the number of lines.
  reasons_.push_back({kind, line, field, std::string(text), 1});
}

void NoteRecorder::finish() {
  if (notes_ == nullptr) return;
  std::vector<DataNote> notes = std::move(kept_);
  // Starts from the notes given, not those kept, so dropped ones still count.
  int count = inOrder_;
  for (DataNote& note : notes) {
    if (note.kind == DataNote::Kind::NoNumber && note.line == 1 && headerLike_) {
      note.kind = DataNote::Kind::HeaderReadAsZero;
    }
  }
  for (DataNote& note : unread_) {
    if (note.line <= valuesReadTo_) continue;
    notes.push_back(std::move(note));
    ++count;
  }
  for (DataNote& reason : reasons_) {
    notes.push_back(std::move(reason));
    ++count;
  }
  // Sorting before the cut lets an early line's reason displace a later note.
  std::stable_sort(notes.begin(), notes.end(), [](const DataNote& a, const DataNote& b) { return a.line < b.line; });
  if (notes.size() > DataNotes::MaxKept) notes.resize(DataNotes::MaxKept);
  notes_->kept = std::move(notes);
  notes_->count = count;
  notes_->headerLike = headerLike_;
  notes_->headerRead = headerRead_;
}

}  // namespace hiscat
