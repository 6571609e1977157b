#pragma once
// The file rules read straight off the whole file at once, byte by byte and
// without blocks, tokens or plain paths: the oracle the loader's tables and
// its fuzz target check the reader against. The data ends at the first
// Ctrl-Z, NUL bytes are not there at all, a line ends at CR LF, a lone CR or
// a lone LF, and a tab is a blank. The rows are the lines up to the first
// blank one, at most the row limit of them; with a header the first line is
// none. A stream's numbers are its fields in order, wherever lines end.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/failure.hpp"
#include "data/plot_kind.hpp"

namespace hiscat::testing {

struct OracleReading {
  std::optional<FailureNumber> failure;
  int rowCount = 0;
  bool overLimit = false;
  std::string lineText;  // the last line the counting read
  std::vector<float> x;
  std::vector<float> y;  // a scatter plot's
};

class FileRulesOracle {
 public:
  explicit FileRulesOracle(std::string_view file);

  // The data with every line feed that no carriage return comes before
  // turned into CR LF.
  std::string asCrLf() const;

  // A stream of fields, as the loader reads it without --columns.
  OracleReading readStream(PlotKind kind, int rowLimit = 1500, bool header = false) const;

 private:
  std::string data_;
};

}  // namespace hiscat::testing
