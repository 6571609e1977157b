#pragma once
// Every variable of one run, in one record. The steps of a run are plain
// functions that read and change it.

#include <cstdint>
#include <string>

#include "data/data_notes.hpp"
#include "data/data_set.hpp"

namespace hiscat {

constexpr int BinCount = 10;

struct RunState {
  std::string fileName;
  std::string menuAnswer;
  DataSet data;
  std::string lineText;
  DataNotes dataNotes;
  ValueRange rawX;
  ValueRange rawY;
  float xExponent = 0.0f;
  float yExponent = 0.0f;
  ValueRange plotX;
  ValueRange plotY;
  CheckedArray<std::int16_t, BinCount> bins;
  std::int16_t highestBin = 0;
  std::int16_t barOffset = 0;
  CheckedArray<std::int16_t, MaxRows> cellColumn;
  CheckedArray<std::int16_t, MaxRows> cellRow;
};

}  // namespace hiscat
