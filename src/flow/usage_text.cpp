/*
 * Holds the whole --help text as one string, which main writes to standard output before the
 * terminal is touched.
 */
#include "flow/usage_text.hpp"

namespace hiscat {

// The adjacent literals join into one string, so each line needs its own \n, the last one too,
// because the text is printed as it stands. The doubled backslash in the -d line prints as \t
// instead of a real tab. The row limit, the screen sizes and the exit statuses are typed out here,
// so changing them elsewhere in the program does not change this text.
std::string usageText() {
  return "Usage: hiscat [OPTION]... [[PATH/]FILE | -]\n"
         "Draws a histogram or a scatter plot of the numbers in FILE (- for standard\n"
         "input) on an 80 x 25 character screen; without FILE it asks for its name.\n"
         "\n"
         "  -p, --plot=KIND      answers the plot menu: histogram or scatter (a prefix)\n"
         "  -x, --x=T            answers the x transform menu: none, log, ln or ^A\n"
         "  -y, --y=T            answers the y transform menu, the same way\n"
         "  -c, --columns=N[,M]  reads a row a line, x from field N (and y from field M)\n"
         "  -d, --delimiter=C    with -c, C alone separates the fields (\\t for a tab)\n"
         "  -H, --header         the first line is a header, not a row\n"
         "  -n, --rows=N|all     reads up to N rows instead of 1500, or every row\n"
         "  -w, --weights=N      with -c, field N of each row is its count\n"
         "  -T, --time=x|y|xy    the axis's fields are times: ISO 8601 or since 1970\n"
         "      --decimal-comma  with -c, the comma is the decimal point: 1.234,5\n"
         "  -a, --axes           shows the plot's values: counts, edges, ticks, a title\n"
         "      --table          writes the histogram's bins as text: edges and count\n"
         "  -h, /?               shows the help screen (so does -H alone)\n"
         "      --help           prints this usage\n"
         "      --version        prints the version\n"
         "\n"
         "With -p and a FILE, and standard output not a terminal, the plot is written\n"
         "as text and no key is read. Status: 0 done, 1 a usage error or a terminal\n"
         "smaller than 80 x 24, 2 a run that failed.\n"
         "More in man hiscat.\n";
}

}  // namespace hiscat
