// The XML namespace table of the generated stubs (one definition for the whole program).
#include "soapH.h"

#include "wsdd.nsmap"
