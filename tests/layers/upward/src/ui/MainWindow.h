// Present so that the include above names one of the project's folders.
#pragma once
