# The Windows archive (make package-windows); filled in below.
