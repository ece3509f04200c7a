/*
 * Asks a property made with a number for its text, and exits with 0 only if the resulting
 * PropertyException carries a call stack; without either it exits with 1.
 */
#include <iostream>
#include <string>

#include <boost/exception/diagnostic_information.hpp>
#include <boost/exception/get_error_info.hpp>

#include "Core/Interfaces/Exception.h"
#include "Core/Interfaces/Property.h"

int main() {
  try {
    Zelvan::Core::Property size("size", 1);
    std::cout << size.GetString();  // holds a number, not a text
  } catch (const Zelvan::Core::PropertyException& e) {
    std::cerr << boost::diagnostic_information(e);
    const std::string* stack =
        boost::get_error_info<boost::error_info<Zelvan::TagCallStack, std::string>>(e);
    return stack != nullptr ? 0 : 1;
  }
  return 1;
}
