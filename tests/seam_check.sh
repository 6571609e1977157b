#!/usr/bin/env bash
# Fails when code outside src/posix/ and src/main.cpp reaches the system:
# includes a system header (unistd.h, termios.h, poll.h, signal.h, fcntl.h,
# sys/...) or writes to a descriptor or a standard stream itself.
set -euo pipefail
src=${1:?usage: seam_check.sh SRC_DIR}
headers='^[[:space:]]*#[[:space:]]*include[[:space:]]*<(unistd|termios|poll|signal|fcntl|pty|langinfo|dirent|dlfcn|pthread|spawn|wait)\.h>|^[[:space:]]*#[[:space:]]*include[[:space:]]*<(sys|linux|asm|bits)/|^[[:space:]]*#[[:space:]]*include[[:space:]]*<(csignal|cstdio|iostream|fstream|stdio\.h)>'
# Calls as the system and the C library spell them, after // comments are
# dropped: bare or global (::write), never a member (file.write, x->write,
# Class::write).
calls='(^|[^A-Za-z0-9_.>:])(::)?(write|writev|pwrite|read|readv|pread|close|dup|dup2|dup3|ioctl|fcntl|poll|ppoll|select|sigaction|signal|raise|kill|isatty|tcsetattr|tcgetattr|tcflush|pipe|pipe2|printf|fprintf|dprintf|vprintf|vfprintf|puts|fputs|putchar|fputc|putc|fwrite|fflush|perror|syscall)\(|(^|[^A-Za-z0-9_])::(open|openat|creat)\(|std::(cout|cerr|clog|wcout|wcerr|printf|fprintf|puts|fputs|fwrite|putchar|perror)\b|\b(stdout|stderr)\b'
faults=0
while IFS= read -r -d '' file; do
  relative=${file#"$src"/}
  case $relative in posix/* | main.cpp) continue ;; esac
  number=0
  while IFS= read -r line || [[ -n $line ]]; do
    number=$((number + 1))
    code=${line%%//*}
    if [[ $code =~ $headers ]]; then
      echo "seam: src/$relative:$number: a system header outside src/posix/ ($line)"
      faults=$((faults + 1))
    elif [[ $code =~ $calls ]]; then
      echo "seam: src/$relative:$number: a system call or stream write outside src/posix/ ($line)"
      faults=$((faults + 1))
    fi
  done <"$file"
done < <(find "$src" -type f \( -name '*.cpp' -o -name '*.hpp' \) -print0)
if [[ $faults -gt 0 ]]; then exit 1; fi
echo "seam: only src/posix/ and src/main.cpp reach the system"
